// The study's file formats: SHA-256 against the standard test vectors, in memory and streamed from
// a file, and of the volumes a sidecar records; the sidecar's round trip, its escaping and what it
// refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "marking/study/marking_sidecar.h"
#include "marking/study/sha256.h"

namespace {

// The message's bytes and the digest expected for them, as lowercase hex.
struct HashCase {
  std::string message;
  const char* hex;
};

TEST(Sha256Test, StandardVectorsInMemoryAndStreamedFromAFile) {
  // The empty message hashes padding alone, and the million-byte message spans many blocks.
  const HashCase cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  // One file under the test temp folder serves every case; each write truncates the one before.
  const std::string path =
      (std::filesystem::path(testing::TempDir()) / "sha256_vector.bin").string();
  for (const HashCase& c : cases) {
    EXPECT_EQ(Sha256Hex(c.message), c.hex) << c.message.size() << " bytes";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.message;
    }
    std::string hex;
    std::string error;
    ASSERT_TRUE(Sha256OfFile(path, &hex, &error)) << error;
    EXPECT_EQ(hex, c.hex) << c.message.size() << " bytes from a file";
  }
  // A file read in several pieces hashes as its bytes do in memory.
  std::string pieces(3 << 20, '\0');
  // 3 << 20 is 3,145,728 bytes, each i * 7 / 5 cut to a char (i = 5 gives 7). Neighbouring
  // stretches therefore differ, and a piece hashed twice, skipped or cut short would change the
  // digest.
  for (size_t i = 0; i < pieces.size(); ++i) pieces[i] = static_cast<char>(i * 7 / 5);
  // The temporary stream is flushed and closed at the end of this statement, before the read
  // below.
  std::ofstream(path, std::ios::binary) << pieces;
  std::string hex;
  std::string error;
  ASSERT_TRUE(Sha256OfFile(path, &hex, &error)) << error;
  EXPECT_EQ(hex, Sha256Hex(pieces));
  std::remove(path.c_str());
}

TEST(Sha256Test, AFileThatCannotBeReadSaysSo) {
  std::string hex;
  std::string error;
  EXPECT_FALSE(Sha256OfFile("/nonexistent/volume.nii", &hex, &error));
  // The message is the path followed by the system's text for the failed open.
  EXPECT_EQ(error, "cannot read /nonexistent/volume.nii: No such file or directory");
  // A folder passed as a volume file must fail as well; its error text is not checked here.
  EXPECT_FALSE(Sha256OfFile(testing::TempDir(), &hex, &error)) << "a folder is no volume file";
}

// A series folder's digest changes with any file in it changed, added, removed or renamed.
TEST(Sha256Test, AFolderVolumeChangesWithAnyOfItsFiles) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "series_hash";
  // Clearing the folder first keeps files from an earlier run out of the digests.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "sub");
  const auto write = [&](const char* name, const char* bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  // A failed digest is recorded through EXPECT, but the lambda still returns whatever hex it got,
  // so the comparisons below still run.
  const auto digest = [&] {
    std::string hex;
    std::string error;
    EXPECT_TRUE(Sha256OfVolume(folder.string(), &hex, &error)) << error;
    return hex;
  };
  write("a.dcm", "one");
  write("b.dcm", "two");
  const std::string first = digest();
  // 64 hex characters are the 256 bits of one SHA-256 digest.
  EXPECT_EQ(first.size(), 64u);
  write("sub/c.dcm", "not in the series");
  EXPECT_EQ(digest(), first) << "only the files directly in it";
  // Same name and same length, with only one letter's case changed, so the digest must depend on
  // the files' contents.
  write("b.dcm", "Two");
  const std::string changed = digest();
  EXPECT_NE(changed, first);
  write("c.dcm", "three");
  EXPECT_NE(digest(), changed);
  std::filesystem::remove(folder / "c.dcm");
  // Removing the added file must bring back the earlier digest exactly, so the digest depends only
  // on the files present now.
  EXPECT_EQ(digest(), changed);
  std::filesystem::rename(folder / "b.dcm", folder / "bb.dcm");
  // The bytes are unchanged and only the name differs, so names must be part of the digest.
  EXPECT_NE(digest(), changed);
  std::filesystem::remove_all(folder);
}

// A header and image pair: the voxels lie in the image, so a changed image changes the digest,
// gzipped or not; a lone file's digest is its own bytes'.
TEST(Sha256Test, AHeaderVolumeChangesWithItsImage) {
  const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / "pair_hash";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const auto write = [&](const char* name, const char* bytes) {
    std::ofstream(folder / name, std::ios::binary) << bytes;
  };
  const auto digest = [&](const char* name) {
    std::string hex;
    std::string error;
    EXPECT_TRUE(Sha256OfVolume((folder / name).string(), &hex, &error)) << error;
    return hex;
  };
  // Lowercase, uppercase and gzipped extensions must all pair a header with its image.
  for (const auto& pair : {std::pair<const char*, const char*>{"head.hdr", "head.img"},
                           {"scan.HDR", "scan.IMG"},
                           {"brain.hdr.gz", "brain.img.gz"}}) {
    write(pair.first, "header");
    const std::string alone = digest(pair.first);
    // With no image beside it, the header's digest is the plain SHA-256 of its own bytes.
    EXPECT_EQ(alone, Sha256Hex("header")) << pair.first;
    write(pair.second, "voxels");
    const std::string with_image = digest(pair.first);
    EXPECT_NE(with_image, alone) << pair.first;
    write(pair.second, "Voxels");
    EXPECT_NE(digest(pair.first), with_image) << pair.second << " changed";
  }
  std::filesystem::remove_all(folder);
}

// A sidecar with every field set, including the optional similarity, so the round trip checks each
// of them.
MarkingSidecar ExampleSidecar() {
  MarkingSidecar s;
  s.rater = "rater-2";
  s.saved_at = "2026-12-17T16:37:42Z";
  s.dorvane_version = "0.1.0";
  s.slices = {64, 77, 90};
  s.first_row = 64;
  s.last_row = 103;
  s.volume_size[0] = 256;
  s.volume_size[1] = 124;
  s.volume_size[2] = 256;
  s.volume_sha256 = std::string(64, 'a');
  s.proposal = true;
  s.has_similarity = true;
  s.similarity = 0.6125;
  return s;
}

TEST(SidecarTest, RoundTripKeepsEveryField) {
  const MarkingSidecar s = ExampleSidecar();
  MarkingSidecar back;
  std::string error;
  ASSERT_TRUE(ParseSidecar(FormatSidecar(s), &back, &error)) << error;
  EXPECT_EQ(back.rater, s.rater);
  EXPECT_EQ(back.saved_at, s.saved_at);
  // SavedDate returns the part of saved_at before the T.
  EXPECT_EQ(SavedDate(back), "2026-12-17");
  EXPECT_EQ(back.dorvane_version, s.dorvane_version);
  EXPECT_EQ(back.slices, s.slices);
  EXPECT_EQ(back.first_row, 64);
  EXPECT_EQ(back.last_row, 103);
  EXPECT_EQ(back.volume_size[1], 124);
  EXPECT_EQ(back.volume_sha256, s.volume_sha256);
  EXPECT_TRUE(back.proposal);
  EXPECT_TRUE(back.has_similarity);
  // An exact comparison: 0.6125 has no exact binary form, so the text written must carry enough
  // digits to read back as the same double.
  EXPECT_EQ(back.similarity, 0.6125);

  // A rater's sidecar, and a proposal's from before the similarity was kept, have none.
  MarkingSidecar without = s;
  without.has_similarity = false;
  // back still holds true from the first parse, so ParseSidecar must clear has_similarity itself
  // when the text has none.
  ASSERT_TRUE(ParseSidecar(FormatSidecar(without), &back, &error)) << error;
  EXPECT_FALSE(back.has_similarity);
}

// Text from outside (a rater's name, a path) is escaped where JSON needs it, written as it is
// elsewhere, and read back as it was.
TEST(SidecarTest, AwkwardTextIsEscapedAndComesBackAsWritten) {
  // Each raw name is paired with its expected JSON spelling. Control characters become backslash-u
  // escapes with four lowercase hex digits, while tab, newline and CR keep short escapes, and '/'
  // and UTF-8 text stay as written. The NUL case is built with length 14 so the embedded zero byte
  // and what follows it are kept.
  const std::pair<std::string, const char*> awkward[] = {
      {"a\"b\\c\td\x01/é", R"("a\"b\\c\td\u0001/é")"},
      {"/data/\"quoted\"/head.nii", R"("/data/\"quoted\"/head.nii")"},
      {"C:\\scans\\head.nii", R"("C:\\scans\\head.nii")"},
      {"tab\there\nnew line\r", R"("tab\there\nnew line\r")"},
      {std::string("nul\0byte and \x1f", 14), R"("nul\u0000byte and \u001f")"},
      {"Müller/頭部/😀.nii.gz", R"("Müller/頭部/😀.nii.gz")"},
      {"", R"("")"},
  };
  for (const auto& c : awkward) {
    MarkingSidecar s = ExampleSidecar();
    s.rater = c.first;
    const std::string text = FormatSidecar(s);
    // The rater must stand on its own line, indented two spaces and followed by a comma, as the
    // formatted sidecar lays it out.
    EXPECT_NE(text.find(std::string("\n  \"Rater\": ") + c.second + ",\n"), std::string::npos)
        << text;
    MarkingSidecar back;
    std::string error;
    ASSERT_TRUE(ParseSidecar(text, &back, &error)) << error << "\n" << text;
    EXPECT_EQ(back.rater, c.first);
  }
}

// Text that is not JSON, or JSON that no writer of sidecars makes, is no sidecar.
TEST(SidecarTest, TextThatIsNotJsonIsRefused) {
  const std::string text = FormatSidecar(ExampleSidecar());
  // Each input is paired with the start of its expected error. The cases are empty text, half a
  // sidecar, a trailing comma, a bad UTF-8 byte, single quotes, a member given twice and nesting
  // 100 deep. For text after the object, the text's newline count plus one gives the line where
  // the extra text starts.
  const std::pair<std::string, std::string> refused[] = {
      {"", "line 1, column "},
      {text.substr(0, text.size() / 2), "line 7, column "},
      {"{\"Rater\": \"a\",}", "line 1, column "},
      {"{\"Rater\": \"a\xff\"}", "line 1, column "},
      {"{\"Rater\": 'a'}", "line 1, column "},
      {"{\"Rater\": \"a\", \"Rater\": \"b\"}", "the member \"Rater\" twice"},
      {std::string(100, '[') + std::string(100, ']'), "nested too deeply"},
      // What follows the object stands on the line after its last.
      {text + "{}",
       "line " + std::to_string(std::count(text.begin(), text.end(), '\n') + 1) + ", column "},
  };
  for (const auto& c : refused) {
    MarkingSidecar back;
    std::string error;
    EXPECT_FALSE(ParseSidecar(c.first, &back, &error)) << c.first;
    // Only the prefix is compared, so column numbers may vary.
    EXPECT_EQ(error.substr(0, c.second.size()), c.second) << c.first << "\n" << error;
  }
}

TEST(SidecarTest, AFieldMissingOrOfTheWrongKindIsNamed) {
  std::string text = FormatSidecar(ExampleSidecar());
  const std::pair<std::string, std::string> damages[] = {
      {"\"Proposal\": true", "\"Proposal\": \"yes\""},
      {"\"Rows\": [64, 103]", "\"Rows\": [64]"},
      {"\"Slices\": [64, 77, 90]", "\"Slices\": [64, 77.5, 90]"},
      {"\"Rater\"", "\"Reviewer\""},
  };
  // The messages match damages by index, so both lists must keep the same order.
  const char* expected[] = {"no Proposal of the right kind", "Rows must hold 2 numbers",
                            "Slices must hold whole numbers", "no Rater of the right kind"};
  for (size_t i = 0; i < std::size(damages); ++i) {
    // Each damage is applied to a fresh copy, so only one field is wrong at a time.
    std::string damaged = text;
    // The first match is replaced; for "Rater" that is the member name. The ASSERT stops the case
    // if the formatted text no longer holds the searched-for form.
    const size_t at = damaged.find(damages[i].first);
    ASSERT_NE(at, std::string::npos) << damages[i].first;
    damaged.replace(at, damages[i].first.size(), damages[i].second);
    MarkingSidecar back;
    std::string error;
    EXPECT_FALSE(ParseSidecar(damaged, &back, &error));
    EXPECT_EQ(error, expected[i]);
  }
}

}  // namespace
