// Test support: counts the parallel regions the program opens, by standing in front of the
// GNU OpenMP runtime's entry for a parallel region. Every region of the library goes through
// that entry, whichever operation opens it.
#ifndef ORVANUM_TESTS_PARALLEL_REGIONS_H
#define ORVANUM_TESTS_PARALLEL_REGIONS_H

// Regions opened so far by any code of the program.
long long ParallelRegionsOpened();

// Whether the count sees regions at all: false under another runtime, where the tests that
// rely on it are skipped.
bool ParallelRegionsCounted();

// The regions that `work` opens.
template <class Work>
long long RegionsOpenedBy(Work work) {
  const long long before = ParallelRegionsOpened();
  work();
  return ParallelRegionsOpened() - before;
}

#endif
