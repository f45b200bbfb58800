// Rain on the sample world.
