// LensFlare unit tests.
