// In-process play test (filled in by its work).
