// Dust on the sample world.
