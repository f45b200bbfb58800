// Orchard and tree definition tests (filled in by its work).
