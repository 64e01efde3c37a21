#include "vt/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace netmeridian {
namespace {

using Keys = std::vector<std::string>;
const std::string kBreak = "<break>";

std::string Ext(unsigned char scanCode) { return keys::Extended(scanCode); }
std::string Ord(char code) { return keys::Ordinary(code); }

Keys Drain(KeyDecoder& decoder) {
  Keys out;
  while (auto event = decoder.Next()) {
    out.push_back(event->kind == KeyEvent::Kind::kBreak ? kBreak : event->text);
  }
  return out;
}

using DeleteByte = KeyDecoder::DeleteByte;

// All bytes in one Feed, with no timeout in between.
Keys DecodeWhole(std::string_view bytes, DeleteByte deleteByte = DeleteByte::kBackspace,
                 bool utf8 = true) {
  KeyDecoder decoder(deleteByte, utf8);
  decoder.Feed(bytes);
  return Drain(decoder);
}

// One Feed per byte: how a slow link delivers a sequence.
Keys DecodeByteByByte(std::string_view bytes, DeleteByte deleteByte = DeleteByte::kBackspace,
                      bool utf8 = true) {
  KeyDecoder decoder(deleteByte, utf8);
  for (char byte : bytes) decoder.Feed(std::string_view(&byte, 1));
  return Drain(decoder);
}

struct DecodeCase {
  const char* bytes;
  Keys expected;
};

void ExpectDecodes(const std::vector<DecodeCase>& cases,
                   DeleteByte deleteByte = DeleteByte::kBackspace, bool utf8 = true) {
  for (const DecodeCase& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(test.bytes)));
    EXPECT_EQ(DecodeWhole(test.bytes, deleteByte, utf8), test.expected);
    EXPECT_EQ(DecodeByteByByte(test.bytes, deleteByte, utf8), test.expected);
  }
}

constexpr unsigned char kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77, kDown = 80,
                        kPgDn = 81, kHome = 71, kEnd = 79, kIns = 82, kDel = 83;
unsigned char F(int n) { return static_cast<unsigned char>(58 + n); }

TEST(KeyDecoder, XtermKeys) {
  ExpectDecodes({
      {"\x1b[A", {Ext(kUp)}},         {"\x1b[B", {Ext(kDown)}},
      {"\x1b[C", {Ext(kRight)}},      {"\x1b[D", {Ext(kLeft)}},
      {"\x1bOA", {Ext(kUp)}},         {"\x1bOD", {Ext(kLeft)}},
      {"\x1b[H", {Ext(kHome)}},       {"\x1b[F", {Ext(kEnd)}},
      {"\x1bOH", {Ext(kHome)}},       {"\x1bOF", {Ext(kEnd)}},
      {"\x1b[2~", {Ext(kIns)}},       {"\x1b[3~", {Ext(kDel)}},
      {"\x1b[5~", {Ext(kPgUp)}},      {"\x1b[6~", {Ext(kPgDn)}},
      {"\x1bOP", {Ext(F(1))}},        {"\x1bOQ", {Ext(F(2))}},
      {"\x1bOR", {Ext(F(3))}},        {"\x1bOS", {Ext(F(4))}},
      {"\x1b[15~", {Ext(F(5))}},      {"\x1b[17~", {Ext(F(6))}},
      {"\x1b[18~", {Ext(F(7))}},      {"\x1b[19~", {Ext(F(8))}},
      {"\x1b[20~", {Ext(F(9))}},      {"\x1b[21~", {Ext(F(10))}},
      // Modifiers: the same scan code as the plain key.
      {"\x1b[1;5A", {Ext(kUp)}},      {"\x1b[1;2D", {Ext(kLeft)}},
      {"\x1b[1;3H", {Ext(kHome)}},    {"\x1b[1;5F", {Ext(kEnd)}},
      {"\x1b[5;2~", {Ext(kPgUp)}},    {"\x1b[3;5~", {Ext(kDel)}},
      {"\x1b[1;2P", {Ext(F(1))}},     {"\x1b[1;5R", {Ext(F(3))}},
      {"\x1b[1;6S", {Ext(F(4))}},     {"\x1b[21;2~", {Ext(F(10))}},
      {"\x1bO2P", {Ext(F(1))}},       {"\x1bO5A", {Ext(kUp)}},
      {"\x1b[Z", {Ext(15)}},  // Shift+Tab, as the PC gives it
  });
}

TEST(KeyDecoder, RxvtKeys) {
  ExpectDecodes({
      {"\x1b[7~", {Ext(kHome)}},   {"\x1b[8~", {Ext(kEnd)}},
      {"\x1b[11~", {Ext(F(1))}},   {"\x1b[12~", {Ext(F(2))}},
      {"\x1b[13~", {Ext(F(3))}},   {"\x1b[14~", {Ext(F(4))}},
      {"\x1b[2^", {Ext(kIns)}},    {"\x1b[5$", {Ext(kPgUp)}},
      {"\x1b[6^", {Ext(kPgDn)}},   {"\x1b[3@", {Ext(kDel)}},
      {"\x1b[7$", {Ext(kHome)}},   {"\x1b[8^", {Ext(kEnd)}},
      {"\x1b[11^", {Ext(F(1))}},   {"\x1b[21^", {Ext(F(10))}},
      {"\x1b[a", {Ext(kUp)}},      {"\x1b[b", {Ext(kDown)}},
      {"\x1b[c", {Ext(kRight)}},   {"\x1b[d", {Ext(kLeft)}},
      {"\x1bOa", {Ext(kUp)}},      {"\x1bOb", {Ext(kDown)}},
      {"\x1bOc", {Ext(kRight)}},   {"\x1bOd", {Ext(kLeft)}},
  });
}

TEST(KeyDecoder, LinuxConsoleAndScreenKeys) {
  ExpectDecodes({
      {"\x1b[[A", {Ext(F(1))}},    {"\x1b[[B", {Ext(F(2))}},
      {"\x1b[[C", {Ext(F(3))}},    {"\x1b[[D", {Ext(F(4))}},
      {"\x1b[[E", {Ext(F(5))}},    {"\x1b[1~", {Ext(kHome)}},
      {"\x1b[4~", {Ext(kEnd)}},    {"\x1b[17~", {Ext(F(6))}},
      // tmux and screen: VT220 Home/End, cursor keys in both modes.
      {"\x1b[1~\x1b[4~", {Ext(kHome), Ext(kEnd)}},
      {"\x1bOB\x1b[B", {Ext(kDown), Ext(kDown)}},
      {"\x1b[1;5C", {Ext(kRight)}},
  });
}

TEST(KeyDecoder, OrdinaryAndControlKeys) {
  ExpectDecodes({
      {"a", {"a"}},
      {" ~Z9", {" ", "~", "Z", "9"}},
      {"\r", {Ord(13)}},
      {"\t", {Ord(9)}},
      {"\x05", {Ord(5)}},
      {"\x01\x1a\n", {Ord(1), Ord(26), Ord(10)}},
      {"\x03", {kBreak}},
      {"a\x03" "b", {"a", kBreak, "b"}},
  });
  // A NUL would read as the start of an extended key: it is dropped.
  EXPECT_EQ(DecodeWhole(std::string("\0x", 2)), Keys{"x"});
}

TEST(KeyDecoder, BackspaceIsEitherByteAndDelIsDeleteForAnsiBbsClients) {
  // Terminals send 8 or 127 for Backspace, whatever the pty's erase
  // character says; both are Backspace. The ANSI-BBS clients send 8 for
  // Backspace and 127 for Delete.
  ExpectDecodes({
      {"\x08", {Ord(8)}},
      {"\x7f", {Ord(8)}},
      {"a\x7f\x08" "b", {"a", Ord(8), Ord(8), "b"}},
      {"\x1b\x7f", {Ord(8)}},  // Alt dropped
  });
  ExpectDecodes({
      {"\x08", {Ord(8)}},
      {"\x7f", {Ext(kDel)}},
      {"a\x7f\x08" "b", {"a", Ext(kDel), Ord(8), "b"}},
      {"\x1b\x7f", {Ext(kDel)}},
      {"\x1b[3~", {Ext(kDel)}},
  }, DeleteByte::kDelete);
}

TEST(KeyDecoder, BbsClientAndStKeysWithoutKeypadMode) {
  ExpectDecodes({
      // SyncTERM and the other ANSI-BBS clients.
      {"\x1b[H", {Ext(kHome)}},     {"\x1b[K", {Ext(kEnd)}},
      {"\x1b[V", {Ext(kPgUp)}},     {"\x1b[U", {Ext(kPgDn)}},
      {"\x1b[@", {Ext(kIns)}},
      // st while the keypad is not in transmit mode.
      {"\x1b[P", {Ext(kDel)}},      {"\x1b[4h", {Ext(kIns)}},
      // Neighbours that stay what they were: modified F1, rxvt's
      // Ctrl+Shift+Delete, F2 to F4 as CSI finals.
      {"\x1b[1;2P", {Ext(F(1))}},   {"\x1b[3@", {Ext(kDel)}},
      {"\x1b[Q", {Ext(F(2))}},      {"\x1b[S", {Ext(F(4))}},
      // Among other keys, as a client sends them while editing a field.
      {"1\x1b[K2\x1b[@3\x1b[P", {"1", Ext(kEnd), "2", Ext(kIns), "3", Ext(kDel)}},
  });
  // The same final bytes with other parameters are the terminal's own
  // business (mode changes, erase-line echoes), no keys.
  for (const std::string sequence : {"\x1b[2K", "\x1b[1;5K", "\x1b[2V", "\x1b[3U",
                                      "\x1b[2h", "\x1b[?4h", "\x1b[4;5h", "\x1b[4l"}) {
    SCOPED_TRACE(::testing::PrintToString(sequence));
    EXPECT_EQ(DecodeWhole("a" + sequence + "b"), (Keys{"a", "b"}));
    EXPECT_EQ(DecodeByteByByte("a" + sequence + "b"), (Keys{"a", "b"}));
  }
}

TEST(KeyDecoder, TelnetLineEndInOneReadIsOneEnter) {
  const std::vector<DecodeCase> cases = {
      {"\r\n", {Ord(13)}},
      {"12\r\n", {"1", "2", Ord(13)}},
      {"\r\n\r\n", {Ord(13), Ord(13)}},
      {"\r\r\n", {Ord(13), Ord(13)}},
      {"\r\n\n", {Ord(13), Ord(10)}},  // only the byte right after the CR
      {"\n\r", {Ord(10), Ord(13)}},
      {"\r\x1b[A\n", {Ord(13), Ext(kUp), Ord(10)}},
  };
  for (const DecodeCase& test : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(test.bytes)));
    EXPECT_EQ(DecodeWhole(test.bytes), test.expected);
  }
  EXPECT_EQ(DecodeWhole(std::string("\r\0", 2)), Keys{Ord(13)});
  EXPECT_EQ(DecodeWhole(std::string("x\r\0y\r\0", 6)), (Keys{"x", Ord(13), "y", Ord(13)}));
  // Split over two reads, LF is the key it is (Ctrl+J) and NUL is dropped
  // as always.
  EXPECT_EQ(DecodeByteByByte("\r\n"), (Keys{Ord(13), Ord(10)}));
  EXPECT_EQ(DecodeByteByByte(std::string("\r\0", 2)), Keys{Ord(13)});
}

TEST(KeyDecoder, NonKeySequencesAreSwallowedWhole) {
  // Each sits between two ordinary keys, which must both survive.
  const std::vector<std::string> sequences = {
      "\x1b[200~",       "\x1b[201~",        "\x1b[12;40R",   "\x1b[1;1R",
      "\x1b[I",          "\x1b[O",           "\x1bOM",        "\x1bOj",
      "\x1bOy",          "\x1b[M !!",        "\x1b[M\xff\xc3\x80",
      "\x1b[<0;12;5M",   "\x1b[<0;12;5m",    "\x1b[?1;2c",    "\x1b[>0;276;0c",
      "\x1b[23~",        "\x1b[E",           "\x1b[G",        "\x1b[27;5;13~",
      "\x1b[?2004;1$y",  "\x1b[1 q",         "\x1b[~",        "\x1b[[Z",
  };
  for (const std::string& sequence : sequences) {
    SCOPED_TRACE(::testing::PrintToString(sequence));
    const std::string bytes = "a" + sequence + "b";
    EXPECT_EQ(DecodeWhole(bytes), (Keys{"a", "b"}));
    EXPECT_EQ(DecodeByteByByte(bytes), (Keys{"a", "b"}));
  }
}

// The answers to "where is the cursor" are no keys; they wait, in order,
// for whoever asked, however the reads split them. Row 1 with a modifier's
// column stays xterm's F3 with that modifier.
TEST(KeyDecoder, PositionReportsAmongTheKeysAreKeptForWhoAsked) {
  const std::string bytes = "a\x1b[2;5Rb\x1b[1;3R\x1b[25;80Rc\x1b[2;5x";
  for (const bool byteByByte : {false, true}) {
    SCOPED_TRACE(byteByByte ? "byte by byte" : "whole");
    KeyDecoder decoder;
    if (byteByByte) {
      for (const char byte : bytes) decoder.Feed(std::string_view(&byte, 1));
    } else {
      decoder.Feed(bytes);
    }
    EXPECT_EQ(Drain(decoder), (Keys{"a", "b", Ext(F(3)), "c"}));
    std::vector<std::pair<int, int>> reports;
    while (const std::optional<CursorPositionReport> report = decoder.NextPositionReport()) {
      reports.emplace_back(report->row, report->column);
    }
    EXPECT_EQ(reports, (std::vector<std::pair<int, int>>{{2, 5}, {25, 80}}));
  }
  // Reports nobody takes are not kept without end.
  KeyDecoder decoder;
  for (int row = 2; row < 1000; ++row) decoder.Feed("\x1b[" + std::to_string(row) + ";1R");
  int kept = 0;
  while (decoder.NextPositionReport()) ++kept;
  EXPECT_LE(kept, 16);
  EXPECT_GE(kept, 1);
}

TEST(KeyDecoder, BracketedPasteKeepsThePastedText) {
  ExpectDecodes({{"\x1b[200~hi\r\x1b[201~x", {"h", "i", Ord(13), "x"}}});
}

TEST(KeyDecoder, KeysAfterAndBetweenSequencesAreKept) {
  ExpectDecodes({
      {"\x1b[Ax", {Ext(kUp), "x"}},
      {"x\x1b[3~y\x1bOPz", {"x", Ext(kDel), "y", Ext(F(1)), "z"}},
      {"\x1b[A\x1b[B\r", {Ext(kUp), Ext(kDown), Ord(13)}},
      // A control key inside a sequence breaks it and still counts.
      {"\x1b[1\r", {Ord(13)}},
      {"\x1b[1;\x03", {kBreak}},
      {"\x1bO\t", {Ord(9)}},
      {"\x1b[1\x1b[B", {Ext(kDown)}},
  });
}

TEST(KeyDecoder, AltKeysGiveThePcAltCodesAndTypeNothing) {
  ExpectDecodes({
      {"\x1bx", {Ext(45)}},   {"\x1bX", {Ext(45)}},   {"\x1bq", {Ext(16)}},
      {"\x1bp", {Ext(25)}},   {"\x1b" "a", {Ext(30)}},   {"\x1bl", {Ext(38)}},
      {"\x1bz", {Ext(44)}},   {"\x1bm", {Ext(50)}},   {"\x1b" "1", {Ext(120)}},
      {"\x1b" "0", {Ext(129)}}, {"\x1b-", {Ext(130)}}, {"\x1b=", {Ext(131)}},
      {"\x1b!k", {"k"}},      {"\x1b\xc3\xa9k", {"k"}},
      // Alt with a control key is that control key.
      {"\x1b\r", {Ord(13)}},  {"\x1b\x03", {kBreak}}, {"\x1b\x7f", {Ord(8)}},
  });
  // 8-bit input: Alt with a high byte is swallowed the same way.
  EXPECT_EQ(DecodeWhole("\x1b\xe9k", DeleteByte::kBackspace, false), Keys{"k"});
}

TEST(KeyDecoder, EscapeAloneNeedsTheTimeout) {
  KeyDecoder decoder;
  decoder.Feed("\x1b");
  EXPECT_TRUE(decoder.HasPartialSequence());
  EXPECT_EQ(Drain(decoder), Keys{});
  decoder.TimeoutExpired();
  EXPECT_FALSE(decoder.HasPartialSequence());
  EXPECT_EQ(Drain(decoder), Keys{Ord(27)});

  // Without the timeout the ESC is the start of what follows.
  decoder.Feed("\x1b");
  decoder.Feed("[A");
  EXPECT_FALSE(decoder.HasPartialSequence());
  EXPECT_EQ(Drain(decoder), Keys{Ext(kUp)});

  // A timeout with nothing pending gives nothing.
  decoder.TimeoutExpired();
  EXPECT_EQ(Drain(decoder), Keys{});
}

TEST(KeyDecoder, EscapeTwiceIsTwoEscapes) {
  KeyDecoder decoder;
  decoder.Feed("\x1b\x1b");
  EXPECT_EQ(Drain(decoder), Keys{Ord(27)});
  EXPECT_TRUE(decoder.HasPartialSequence());
  decoder.TimeoutExpired();
  EXPECT_EQ(Drain(decoder), Keys{Ord(27)});

  EXPECT_EQ(DecodeWhole("\x1b\x1b[A"), (Keys{Ord(27), Ext(kUp)}));
}

TEST(KeyDecoder, TimeoutDropsAnUnfinishedSequenceOrCharacter) {
  const std::vector<std::string> partials = {"\x1b[", "\x1bO", "\x1b[1;5", "\x1b[M!",
                                             "\xc3", "\xe2\x94", "\x1b\xc3"};
  for (const std::string& partial : partials) {
    SCOPED_TRACE(::testing::PrintToString(partial));
    KeyDecoder decoder;
    decoder.Feed(partial);
    EXPECT_TRUE(decoder.HasPartialSequence());
    decoder.TimeoutExpired();
    EXPECT_FALSE(decoder.HasPartialSequence());
    decoder.Feed("q");
    EXPECT_EQ(Drain(decoder), Keys{"q"});
  }
}

TEST(KeyDecoder, OverlongSequenceIsDroppedAndDecodingResumes) {
  const std::string digits(200, '1');
  for (const std::string& introducer : {std::string("\x1b["), std::string("\x1bO")}) {
    SCOPED_TRACE(::testing::PrintToString(introducer));
    EXPECT_EQ(DecodeWhole(introducer + digits + "Aq"), Keys{"q"});
    EXPECT_EQ(DecodeByteByByte(introducer + digits + "Aq"), Keys{"q"});
    EXPECT_EQ(DecodeWhole(introducer + digits + "\x03q"), (Keys{kBreak, "q"}));
    EXPECT_EQ(DecodeWhole(introducer + digits + "\x1b[Bq"), (Keys{Ext(kDown), "q"}));
  }
  // Endless parameters, a byte at a time, then a timeout: nothing is typed
  // and the next key is decoded normally.
  KeyDecoder decoder;
  decoder.Feed("\x1b[");
  for (int i = 0; i < 100000; ++i) decoder.Feed(";");
  EXPECT_TRUE(decoder.HasPartialSequence());
  decoder.TimeoutExpired();
  decoder.Feed("1");
  EXPECT_EQ(Drain(decoder), Keys{"1"});
}

TEST(KeyDecoder, Utf8InputMapsToCodePage437) {
  ExpectDecodes({
      {"é", {Ord('\x82')}},          {"£", {Ord('\x9c')}},
      {"ü", {Ord('\x81')}},          {"ÄÖÜß", {Ord('\x8e'), Ord('\x99'), Ord('\x9a'), Ord('\xe1')}},
      {"═║█", {Ord('\xcd'), Ord('\xba'), Ord('\xdb')}},
      {"β", {Ord('\xe1')}},          {"\u00A0", {Ord('\xff')}},
      {"a€b", {"a", "b"}},           {"a😀b", {"a", "b"}},
      // Glyphs of control codes must not act as Backspace, Enter or Break.
      {"◘♪♥⌂x", {"x"}},
      // Broken UTF-8 is dropped without taking the valid bytes after it.
      {"\xc3" "a", {"a"}},           {"\xe2\x94" "x", {"x"}},
      {"\xf0\x9f\x98" "y", {"y"}},   {"\x80\xbf" "z", {"z"}},
      {"\xc0\xaf" "z", {"z"}},       {"\xed\xa0\x80" "z", {"z"}},
      {"\xf4\x90\x80\x80" "z", {"z"}}, {"\xff\xfe" "z", {"z"}},
      {"\xc3\x1b[A", {Ext(kUp)}},    {"\xc3\x03", {kBreak}},
      {"\xc3\xc3\xa9", {Ord('\x82')}},
  });
}

TEST(KeyDecoder, HighBytesAreNoKeysInPlainAscii) {
  // Without a character set of its own, a decoder made for a locale that
  // is not UTF-8 reads ASCII, which has no byte of 128 or more.
  ExpectDecodes({
      {"\x82", {}},
      {"\xc3\xa9", {}},
      {"\xff\x80" "a", {"a"}},
  }, DeleteByte::kBackspace, false);
}

TEST(KeyDecoder, ClearDropsWaitingKeysAndPartialSequence) {
  KeyDecoder decoder;
  decoder.Feed("ab\x1b[1");
  decoder.Clear();
  EXPECT_FALSE(decoder.HasPartialSequence());
  decoder.Feed("A");
  EXPECT_EQ(Drain(decoder), Keys{"A"});
}

// Random bytes, weighted towards the bytes sequences are made of, CR, LF
// and NUL among them: however they are split over Feed calls, the keys are
// the same, and every key is a well-formed key text. The one split that
// counts is between a CR and the LF right after it: a Feed is what one read
// gave, and only a CR LF that came in one read is telnet's one Enter (split,
// the LF is Ctrl+J, as TelnetLineEndInOneReadIsOneEnter shows). A NUL is no
// key wherever it falls, so a CR NUL decodes alike however it is split.
TEST(KeyDecoder, RandomInputDecodesAlikeWhateverTheSplit) {
  constexpr char kAlphabet[] = "\x1b\x1b\x1b[[O;;0123456789~^$@ABCDHFPQRSMmabcd<?\x03\r\r\n\n\0\0\x7f"
                               "\xc3\xa9\xe2\x94\x80\xffxyz ";
  const std::string_view alphabet(kAlphabet, sizeof kAlphabet - 1);
  const auto feedInPieces = [](KeyDecoder& decoder, std::string_view bytes,
                               const std::vector<std::size_t>& cuts) {
    std::size_t from = 0;
    for (const std::size_t cut : cuts) {
      decoder.Feed(bytes.substr(from, cut - from));
      from = cut;
    }
    decoder.Feed(bytes.substr(from));
  };
  std::mt19937 random(20240611);
  int crLfSplits = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bytes;
    const int length = static_cast<int>(random() % 120);
    for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
    // Where the pieces end, and those of them that fall between CR and LF.
    std::vector<std::size_t> cuts;
    std::vector<std::size_t> crLfCuts;
    for (std::size_t at = 1 + random() % 7; at < bytes.size(); at += 1 + random() % 7) {
      cuts.push_back(at);
      if (bytes[at - 1] == '\r' && bytes[at] == '\n') crLfCuts.push_back(at);
    }
    crLfSplits += static_cast<int>(crLfCuts.size());
    for (bool utf8 : {true, false}) {
      SCOPED_TRACE(::testing::PrintToString(bytes));
      KeyDecoder alike(DeleteByte::kBackspace, utf8);
      feedInPieces(alike, bytes, crLfCuts);
      const Keys expected = Drain(alike);
      KeyDecoder decoder(DeleteByte::kBackspace, utf8);
      feedInPieces(decoder, bytes, cuts);
      EXPECT_EQ(Drain(decoder), expected);
      if (crLfCuts.empty()) {
        EXPECT_EQ(expected, DecodeWhole(bytes, DeleteByte::kBackspace, utf8));
      }
      for (const std::string& key : expected) {
        const bool ordinary = key.size() == 1 && key[0] != '\0';
        const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
        EXPECT_TRUE(key == kBreak || ordinary || extended) << ::testing::PrintToString(key);
      }
    }
  }
  // The rounds reach the split that counts.
  EXPECT_GT(crLfSplits, 0);
}

}  // namespace
}  // namespace netmeridian
