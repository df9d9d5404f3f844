// quorpack build beside segment files: segments of another archive that share the name
// (CONTAB.001 of CONTAB-0302.EXE when CONTAB-0303.EXE is built) are not overwritten
// unless forced, and a rebuilt package leaves none of its old segments behind.
#include "os/fs.h"
#include "tests/unit/quorpack/quorpack_fixture.h"

namespace {

using namespace quorpack_test;

class BuildSegments : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteStub(dir_ / "instalar.exe");
    for (const char* folder : {"v1", "v2"}) {
      ASSERT_TRUE(os::CreateDir(dir_ / folder));
      WriteFile(dir_ / folder + "\\datos.bin",
                AsString(NoiseContent(5 * 65536, folder[1])));  // 5 raw blocks: one a 128K segment
    }
    ASSERT_TRUE(os::CreateDir(dir_ / "out"));
  }
  RunResult Build(const std::string& package, const char* folder, std::vector<std::string> extra) {
    std::vector<std::string> args = {"--stub", dir_ / "instalar.exe", "--out", dir_ / "out\\" + package};
    args.insert(args.end(), extra.begin(), extra.end());
    args.push_back(dir_ / folder);
    return Invoke(RunBuild, args);
  }
  void ExpectGood(const std::string& package) {
    RunResult run = Invoke(RunTest, {dir_ / "out\\" + package});
    EXPECT_EQ(run.Code, 0) << package << ": " << run.Err;
  }
  TempDir dir_;
};

TEST_F(BuildSegments, AnotherArchivesSegmentsAreKeptUnlessForced) {
  ASSERT_EQ(Build("CONTAB-0302.EXE", "v1", {"--segment-size", "128K"}).Code, 0);
  const std::vector<std::string> before = Listing(dir_ / "out");
  ASSERT_EQ(before,
            (std::vector<std::string>{"CONTAB-0302.EXE", "CONTAB.001", "CONTAB.002", "CONTAB.003", "CONTAB.004"}));
  const std::string segment = ReadFile(dir_ / "out\\CONTAB.001");

  RunResult refused = Build("CONTAB-0303.EXE", "v2", {"--segment-size", "128K"});
  EXPECT_EQ(refused.Code, 1);
  for (const char* name : {"CONTAB.001", "CONTAB.004", "--force"})
    EXPECT_NE(refused.Err.find(name), std::string::npos) << name << refused.Err;
  EXPECT_EQ(refused.Err.find('\n'), refused.Err.size() - 1) << refused.Err;
  EXPECT_EQ(Listing(dir_ / "out"), before) << "nothing written";
  EXPECT_EQ(ReadFile(dir_ / "out\\CONTAB.001"), segment);
  ExpectGood("CONTAB-0302.EXE");

  // A package without segments writes none: nothing to refuse.
  EXPECT_EQ(Build("CONTAB-0303.EXE", "v2", {}).Code, 0);
  ExpectGood("CONTAB-0302.EXE");

  RunResult forced = Build("CONTAB-0303.EXE", "v2", {"--segment-size", "128K", "--force"});
  EXPECT_EQ(forced.Code, 0) << forced.Err;
  ExpectGood("CONTAB-0303.EXE");
}

TEST_F(BuildSegments, ARebuiltPackageLeavesNoStaleSegments) {
  ASSERT_EQ(Build("S-1.EXE", "v1", {"--segment-size", "128K"}).Code, 0);
  ASSERT_EQ(Listing(dir_ / "out").size(), 5u);

  RunResult larger = Build("S-1.EXE", "v1", {"--segment-size", "256K"});
  EXPECT_EQ(larger.Code, 0) << larger.Err;
  EXPECT_EQ(Listing(dir_ / "out"), (std::vector<std::string>{"S-1.EXE", "S.001"}));  // three blocks a segment
  EXPECT_NE(larger.Out.find(Es("Eliminados los segmentos que sobraban del paquete anterior: ") +
                            Shown(dir_ / "out\\S.002") + " a " + Shown(dir_ / "out\\S.004") + "\n"),
            std::string::npos)
      << larger.Out;
  ExpectGood("S-1.EXE");

  // Other content, no segments: the replaced package's segments go too, whoever built them.
  RunResult whole = Build("S-1.EXE", "v2", {});
  EXPECT_EQ(whole.Code, 0) << whole.Err;
  EXPECT_EQ(Listing(dir_ / "out"), std::vector<std::string>{"S-1.EXE"});
  ExpectGood("S-1.EXE");
}

}  // namespace
