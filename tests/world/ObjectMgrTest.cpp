// Filled by the work on the living world.
