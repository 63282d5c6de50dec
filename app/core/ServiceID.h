// The service identifier lists (CallsID, SMSID, MMSID): "#"-separated
// identifiers of the Type and Code values that mark a call, an SMS or an MMS.
#pragma once

#include <string>

// Identifiers and lists compare case-insensitively with "ё" as "е", each text
// folded by its own encoding (StoredText), as the filter compares them.

// The list with the identifier appended after a "#"; unchanged when the
// identifier is empty or already occurs anywhere in the list.
std::string AddServiceID(const std::string& identifier, const std::string& list);

// The list without the first whole identifier that equals `identifier`
// (case-insensitive, "ё" as "е"), together with one
// neighbouring "#" (the one before it, else the one after it). Unchanged when
// no whole identifier matches: removing a mere substring would silently turn
// one identifier into another ("1#51" minus 5 must not become "11").
std::string DeleteServiceID(const std::string& identifier, const std::string& list);
