#include "info/phone_list_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "shell/program_exit.h"
#include "support/temp_folder.h"

namespace netmeridian {
namespace {

class CollectingSink : public PhoneListSink {
 public:
  void DisplayText(std::string_view piece) override { text += piece; }
  void LineEnd(bool) override { text += '\n'; }
  std::string text;
};

// A wait that ends the program at its `endAt`-th call, as a Break or a
// SIGTERM noted meanwhile does.
class EndingWait : public DescriptorWait {
 public:
  explicit EndingWait(int endAt) : endAt_(endAt) {}
  void AwaitReadable(int) override {
    if (++calls == endAt_) throw ProgramExit{kExitTerminated, {}};
  }
  int calls = 0;

 private:
  int endAt_;
};

// A list that never ends (a link to /dev/zero) is read through the wait,
// which can end the program at any chunk.
TEST(PhoneListFileTest, AListThatNeverEndsIsReadThroughTheWait) {
  EndingWait wait(5);
  CollectingSink sink;
  try {
    StreamPhoneList("/dev/zero", "214", sink, &wait);
    ADD_FAILURE() << "the list ended";
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitTerminated);
  }
  EXPECT_EQ(wait.calls, 5);
  EXPECT_EQ(sink.text, "");
}

// A FIFO opens at once, writer or not; the wait is asked before each read.
TEST(PhoneListFileTest, AFifoWithoutAWriterOpensAndIsWaitedFor) {
  test_support::TempFolder folder;
  const std::string fifo = (folder.Path() / "fonelist.txt").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EndingWait wait(1);
  CollectingSink sink;
  EXPECT_THROW(StreamPhoneList(fifo, "214", sink, &wait), ProgramExit);
  EXPECT_EQ(wait.calls, 1);
}

TEST(PhoneListFileTest, APlainFileReadsAlikeWithOrWithoutAWait) {
  test_support::TempFolder folder;
  const std::string list =
      folder.Write("fonelist.txt", "214  Dallas TX\r\n817  Fort Worth TX\r\n214  Plano TX");
  EndingWait never(0);
  CollectingSink waited;
  StreamPhoneList(list, "214", waited, &never);
  CollectingSink plain;
  StreamPhoneList(list, "214", plain);
  EXPECT_EQ(waited.text, "Dallas TX\nPlano TX\n");
  EXPECT_EQ(plain.text, waited.text);
  EXPECT_GE(never.calls, 2) << "before the bytes and before the end";
}

TEST(PhoneListFileTest, AMissingListIsFileNotFound) {
  CollectingSink sink;
  try {
    StreamPhoneList("/nonexistent-netmeridian/fonelist.txt", "214", sink);
    ADD_FAILURE();
  } catch (const ProgramExit& exit) {
    EXPECT_EQ(exit.status, kExitFailure);
    EXPECT_EQ(exit.message, "File not found: /nonexistent-netmeridian/fonelist.txt");
  }
}

}  // namespace
}  // namespace netmeridian
