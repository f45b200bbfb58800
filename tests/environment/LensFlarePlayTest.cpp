// LensFlare on the sample world.
