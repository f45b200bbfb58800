// Name comparison and case conversion: A-Z only for names, the Windows-1250
// letter pairs for text searches and case conversion.
#pragma once

constexpr int MAX_CASE_PAIRS = 256;   // row length of the case tables
constexpr int CASE_PAIR_COUNT = 50;   // pairs in use (two of them stand twice)
constexpr int CONTAINS_TEXT_CHARS = 2047;  // characters of each text ContainsNoCase looks at

// The two rows of letter pairs: pair i is (upper[i], lower[i]); the rest of
// each row is zero.
struct strCaseTables {
    unsigned char upper[MAX_CASE_PAIRS];
    unsigned char lower[MAX_CASE_PAIRS];
    int count;
};

// Fills the case tables. They are already filled before any code runs, so
// calling this is optional and can be repeated.
void BuildCaseTables();
const strCaseTables& CaseTables();

// -1, 0 or 1. Folds only A-Z; other differing characters compare as signed
// bytes, and a text that ends first is the smaller.
int StrCmpNoCase(const char* a, const char* b);
// True when `text` begins with `prefix`, folding only A-Z (an empty prefix
// begins every text).
bool StartsWithNoCase(const char* text, const char* prefix);
// True when `part` occurs in `text` ignoring the case of all 50 letter pairs;
// false when either is null or empty. Looks at the first 2,047 characters of each.
bool ContainsNoCase(const char* text, const char* part);
// The upper-case partner of c when c is a lower-case letter of the tables.
char ToUpperChar(char c);
// In-place case conversion through the tables; null or empty text: nothing.
void ToUpperString(char* text);
void ToLowerString(char* text);
