#pragma once

#include <QString>

#include <optional>

// The atempo filter texts that both the final render and the editor's speed step run.
namespace TempoFilters {

// A tempo change by `factor` with the pitch kept, as a chain of atempo filters, each
// within the 0.5 … 2.0 that atempo accepts. Throws std::invalid_argument for a factor that is
// not a finite number above 0 (no chain of halvings or doublings ever reaches one).
QString speed(double factor);
// The tempo factor of a chain made only of atempo filters (what `speed` writes), or none for
// any other chain: one that may change the sound, not only its pace.
std::optional<double> factorOf(const QString& chain);
// Throws std::invalid_argument naming `what` unless `factor` is a finite number above 0.
void checkFactor(double factor, const char* what);

}  // namespace TempoFilters
