// Generated call records for benchmarks: a Vostrel-like record table of N records with
// several owners and a year of dates, at the default field widths.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TDbf;

// The twelve fields of a call record with their default widths (339-byte records).
const std::vector<std::pair<std::string, int>>& GeneratedRecordFields();

// How the owners' records lie in the file. Interleaved: the owners alternate record by
// record inside each month (bills of several accounts merged by time), the worst case for a
// walk in Owner order. Grouped: month by month, owner by owner, each bill in one piece.
enum class OwnerLayout { Interleaved, Grouped };

// Record i (0-based) of a generated set of `count` records: twelve windows-1251 texts, each
// owner's records in time order.
std::vector<std::string> GenerateCallRecord(std::size_t i, std::size_t count,
                                            OwnerLayout layout = OwnerLayout::Interleaved);

// Writes `directory`/`tableName` (no index) holding `count` generated records and returns its
// path. An existing file of that name is replaced.
std::string WriteGeneratedRecordTable(const std::string& directory, std::size_t count,
                                      const std::string& tableName = "Vostrel.dbf",
                                      OwnerLayout layout = OwnerLayout::Interleaved);

// `name` under the temporary directory, created, with a trailing slash.
std::string BenchTempDir(const char* name);

// Opens `directory`/Vostrel.dbf exclusively and adds the Owner and DateTime tags.
void OpenBenchTable(TDbf& table, const std::string& directory);
