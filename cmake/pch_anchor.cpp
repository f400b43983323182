// Gives the precompiled header of the project a target to be built in.
