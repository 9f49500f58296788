/*
 * Checks the rules by which a list of download jobs avoids two jobs writing to the same path.
 * Destinations are compared after normalisation, and a job aimed at another job's temporary file
 * is left out when the jobs are read.
 */
#include "minecraft/download_job.hpp"

#include <gtest/gtest.h>

namespace orvane::minecraft {
namespace {

std::vector<std::string> dests(const JobList& list) {
  std::vector<std::string> kept;
  for (const auto& job : list.jobs()) kept.push_back(job.dest.string() + " " + job.url);
  return kept;
}

TEST(JobLists, KeepOneJobPerDestinationAfterNormalisation) {
  JobList list("Java");
  EXPECT_TRUE(list.add({.url = "1", .dest = "/r/bin/java", .sha1 = "a", .executable = true}));
  // The first job for a path wins: `/r/bin/./java` and `/r/lib/../bin/java` both normalise to
  // `/r/bin/java`, so they are refused whatever their digest.
  EXPECT_FALSE(list.add({.url = "2", .dest = "/r/bin/./java", .sha1 = "b", .executable = false}));
  EXPECT_FALSE(list.add({.url = "3", .dest = "/r/lib/../bin/java", .sha1 = "c", .executable = false}));
  EXPECT_TRUE(list.add({.url = "4", .dest = "/r/bin/java.exe", .sha1 = "d", .executable = false}));
  EXPECT_TRUE(list.add({.url = "5", .dest = "/r/bin/java.dll", .sha1 = "e", .executable = false}));
  EXPECT_EQ(dests(list), (std::vector<std::string>{"/r/bin/java 1", "/r/bin/java.exe 4", "/r/bin/java.dll 5"}));
  // The suffix is added to the full name; replacing the extension would give both files the same
  // `java.part`.
  EXPECT_NE(part_path("/r/bin/java.exe"), part_path("/r/bin/java.dll"));
  EXPECT_EQ(part_path("/r/v/client.jar"), "/r/v/client.jar.part");
}

TEST(JobLists, LeaveOutAJobForAnotherJobsTemporaryFileInEitherOrder) {
  JobList list("Minecraft : bibliothèques");
  EXPECT_TRUE(list.add({.url = "1", .dest = "/r/a.jar.part", .sha1 = "a", .executable = false}));
  EXPECT_TRUE(list.add({.url = "2", .dest = "/r/a.jar", .sha1 = "b", .executable = false}));
  EXPECT_TRUE(list.add({.url = "3", .dest = "/r/b.jar", .sha1 = "c", .executable = false}));
  // `add` returns true although the job is missing from `jobs()`, so its result only reports
  // repeated destinations.
  EXPECT_TRUE(list.add({.url = "4", .dest = "/r/./b.jar.part", .sha1 = "d", .executable = false}));
  // No job writes `/r/c`, so this name clashes with nothing and stays.
  EXPECT_TRUE(list.add({.url = "5", .dest = "/r/c.part", .sha1 = "e", .executable = false}));
  EXPECT_EQ(dests(list), (std::vector<std::string>{"/r/a.jar 2", "/r/b.jar 3", "/r/c.part 5"}));
  EXPECT_EQ(list.label(), "Minecraft : bibliothèques");
}

}  // namespace
}  // namespace orvane::minecraft
