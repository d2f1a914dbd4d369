# Sources of the sound-cue layer are added to brakkafell_core here.
