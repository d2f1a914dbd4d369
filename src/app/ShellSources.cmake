# Sources of the application shell are added to brakkafell_core here.
