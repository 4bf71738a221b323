#include "dynamic_library.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <filesystem>

#include <cstring>

#include "system_string.h"
#include "temp_folder.h"
#endif

namespace {
#ifdef _WIN32
TEST(DynamicLibrary, LoadsASystemLibraryAndFindsItsExports) {
  support::DynamicLibrary library;
  ASSERT_TRUE(library.Load("kernel32.dll"));
  EXPECT_NE(library.Export("GetTickCount"), nullptr);
  EXPECT_EQ(library.Export("NoSuchExport"), nullptr);
  library.Free();
  EXPECT_EQ(library.Export("GetTickCount"), nullptr);
  EXPECT_FALSE(library.Load("DllSDK\\no-such-library.dll"));
}
#else
// A folder with a library at "lib\test.so", made the current directory for the test.
class LibraryFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    std::filesystem::create_directory(folder_.path() / "lib");
    std::filesystem::create_symlink(TEST_LIBRARY, folder_.path() / "lib" / "test.so");
    std::filesystem::current_path(folder_.path());
  }
  void TearDown() override { std::filesystem::current_path(previous_); }

  TempFolder folder_;
  std::filesystem::path previous_;
};

TEST_F(LibraryFolder, WindowsPathsAbsoluteAndRelative) {
  const struct {
    std::string path;
    bool loads;
  } cases[] = {
      {folder_.path().string() + "\\lib\\test.so", true},
      {folder_.path().string() + "/lib/test.so", true},
      {"lib\\test.so", true},  // the current directory, after the host's folder
      {"lib\\missing.so", false},
      {"", false},
      {std::string("lib\\test.so\0x", 13), false},
  };
  for (const auto& c : cases) {
    support::DynamicLibrary library;
    EXPECT_EQ(library.Load(c.path), c.loads) << c.path;
    EXPECT_EQ(library.Export("NotTheSdk") != nullptr, c.loads) << c.path;
    EXPECT_EQ(library.Export("QueryInterface"), nullptr);
  }
}

TEST_F(LibraryFolder, MovesAndFreesOnce) {
  support::DynamicLibrary first;
  ASSERT_TRUE(first.Load("lib\\test.so"));
  support::DynamicLibrary second = std::move(first);
  EXPECT_FALSE(first.Loaded());
  EXPECT_NE(second.Export("NotTheSdk"), nullptr);
  EXPECT_FALSE(second.Load("lib\\missing.so"));
  EXPECT_FALSE(second.Loaded());
}

TEST(SystemString, LengthPrefixAndTwoTerminators) {
  char* text = support::AllocateSystemString("ab\0c", 4);
  ASSERT_NE(text, nullptr);
  uint32_t length = 0;
  std::memcpy(&length, text - 4, 4);
  EXPECT_EQ(length, 4u);
  EXPECT_EQ(std::string(text, 6), std::string("ab\0c\0\0", 6));
  support::SystemString owned(text);
  support::FreeSystemString(nullptr);
}
#endif
}  // namespace
