// Upgradeable and fruit building tests (filled in by its work).
