// Physics save section tests (filled in by its work).
