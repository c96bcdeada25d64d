#pragma once
// The built-in table of sample banks: made at build time from the bank's manifest together with the bank itself
// (tools/banksynth), so that the two always agree.

class AudioDatabase;

namespace AudioDatabaseLoader {
// Declares every built-in bank on `database` with its samples, in the bank's order.
void CreateBanks(AudioDatabase& database);
} // namespace AudioDatabaseLoader
