// The crop rebuild with field boxes against the plain walk.
