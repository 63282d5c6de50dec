// The generated bill the import benchmarks read, with its abonents book and codes list.
#pragma once

#include "app/core/NameValueLookup.h"

#include <string>
#include <vector>

// `callsLines` calls lines spread over `owners` accounts, each account with its balance
// block and two charges; windows-1251 lines.
std::vector<std::string> GenerateBenchBill(int callsLines, int owners);
// 10,000 names, every other generated number among them in its "+7" form.
TNameValueLookup GenerateBenchBook();
// 250 codes and 250 types.
TNameValueLookup GenerateBenchCodes();
