# Tests of the sound-cue layer are added here.
