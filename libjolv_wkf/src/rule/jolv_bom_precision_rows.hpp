// The texts the BOM precision checks read from their configuration and arguments: the rows
// "type;precision" of the configuration preference and the depth of -maxdepth.
#pragma once
#include <string>

// Required precisions of the configuration table.
enum BomPrecision { kMustBePrecise = 0, kMustBeImprecise = 1, kEitherPrecision = 2 };

// "imprecise" 1, "precise" 0 (without regard to case), any other word 2.
int BomPrecisionOfWord(const char* word);

// The row cut at its first ";": true with the type before it and the precision of the word after it
// when both parts are non-empty, else false.
bool ParseBomPrecisionRow(const char* row, std::string* type, int* precision);

// The leading decimal digits of the value (with an optional sign) as a depth, 0 when there are none;
// a negative depth is 1, one beyond the int range the largest int.
int ParseBomDepth(const char* value);
