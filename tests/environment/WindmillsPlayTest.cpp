// Windmills on the sample world.
