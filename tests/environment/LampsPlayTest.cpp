// Lamps on the sample world.
