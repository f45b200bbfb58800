// The physics section's side files beside a saved game: ".sav.drt" (dirt
// and wear of the player's vehicles, then the crop price factors 0-7) and
// ".sav.frt" (the fruit-crate counts of the player's lorries).
//
// Both are written through the save manager's side files (per-user path) and
// read from the per-user path, else from "save\save%i%i<suffix>" of the game
// folder. A missing file is skipped; a damaged one stops being read where it
// is damaged, keeping what was read before.
#pragma once

#include <cstdio>

constexpr char PHYSICS_DIRT_SUFFIX[] = ".sav.drt";
constexpr char PHYSICS_CRATES_SUFFIX[] = ".sav.frt";
constexpr int PHYSICS_SAVED_PRICE_FACTORS = 8;   // crop indexes 0-7; 8 and 9 are not kept
constexpr float PHYSICS_PRICE_FACTOR_MIN = 0.7f;
constexpr float PHYSICS_PRICE_FACTOR_MAX = 1.4f;

// The bodies of the two files (open files; true when every write succeeded).
bool WriteDirtFile(FILE* file);
bool WriteCratesFile(FILE* file);
// Reads what the writers wrote; stops at the first damaged or missing item.
void ReadDirtFile(FILE* file);
void ReadCratesFile(FILE* file);

// Opens, writes and closes both files of the current slot (skipping one that
// cannot be opened); reads both back.
void WritePhysicsSideFiles();
void ReadPhysicsSideFiles();
