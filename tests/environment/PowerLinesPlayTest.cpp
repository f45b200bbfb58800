// PowerLines on the sample world.
