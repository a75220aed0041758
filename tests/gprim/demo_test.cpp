// The input recorder and player: the recording file byte for byte, the
// checks that refuse a bad recording before anything plays, pacing on the
// virtual clock, recordings cut off mid-record, loop and the PT option.
#include "tests/gprim/area_test_util.h"

#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "gprim/core/messages.h"
#include "gprim/record/demo.h"
#include "gprim/record/rec_file.h"
#include "gprim/record/rec_writer.h"
#include "gprim/startup/startup.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Puts a scripted source in place of the real input and calls the recorder's and player's hook by
// hand, so events and time are both under the test's control. Recording tests queue events, read
// through the hook and decode the file; playback tests build a file with recording(), start
// demo_play and collect what comes out. Times are in centiseconds of a virtual clock that the
// source moves only when it has nothing to deliver. The queue and the two countdowns are function
// statics shared by all tests, so SetUp clears them.
Event input(int type, int x, int y, int detail = 0) {
  Event e{};
  e.type = int16_t(type);
  e.detail = int16_t(detail);
  e.x = e.root_x = x;
  e.y = e.root_y = y;
  e.time = gb_time(nullptr);
  return e;
}

// The real input under the hook: scripted events, then null events; every
// null read lets 1 cs of virtual time pass.
std::deque<Event>& real_input() {
  static std::deque<Event> q;
  return q;
}
// A click that comes after this many null reads (-1: none).
int& click_after() {
  static int n = -1;
  return n;
}
// A key 'k' that comes after this many null reads (-1: none).
int& key_after() {
  static int n = -1;
  return n;
}
// Steps the countdowns before looking at the queue, so an event that falls due is returned by the
// same call. With click_after at 2, two calls pass, the third queues the click and leaves -1,
// which switches the countdown off. The counters step on each call, also on one that delivers an
// event.
int scripted_source(Event* out, int) {
  if (click_after() >= 0 && click_after()-- == 0) {
    real_input().push_back(input(E_LEFT_DOWN, 30, 30));
  }
  if (key_after() >= 0 && key_after()-- == 0) real_input().push_back(input(E_KEY, 30, 30, 'k'));
  if (!real_input().empty()) {
    *out = real_input().front();
    real_input().pop_front();
    // Stamped on delivery, not when queued, so time that passed in between counts.
    out->time = gb_time(nullptr);
    return 1;
  }
  // 10 ms make one centisecond. Without this step a wait inside the hook would never end, as
  // nothing else in the source moves the clock.
  harness_clock_advance(10);
  *out = input(E_NULL, 0, 0);
  return 0;
}

// A missing file reads as no bytes.
Bytes file_bytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
// Truncates, so a shorter file leaves no tail of the case before it.
void write_bytes(const std::string& name, const Bytes& b) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// Lowest byte first: 120, 0, 0, 0 gives 120. The top byte is shifted as unsigned to keep it out of
// the sign bit of an int.
int32_t get32(const Bytes& b, size_t at) {
  return int32_t(b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24));
}

// A recording made from records, with a true header.
Bytes recording(const std::vector<RecRecord>& recs, const std::string& note = "") {
  // The body comes first because the header holds its checksum and the total length.
  Bytes body;
  for (const RecRecord& r : recs) {
    uint8_t b[REC_RECORD_SIZE];
    rec_encode(r, b);
    body.insert(body.end(), b, b + REC_RECORD_SIZE);
    // Text follows note records only, and each note gets the same one. The caller must set the
    // note's detail to the text's length.
    if (r.type == REC_NOTE) body.insert(body.end(), note.begin(), note.end());
  }
  Bytes out(REC_HEADER_SIZE);
  // The length includes the header: two records give 12 + 36 = 48.
  rec_encode_header(out.data(), int32_t(REC_HEADER_SIZE + body.size()),
                    rec_xor(body.data(), body.size()));
  out.insert(out.end(), body.begin(), body.end());
  return out;
}
// Leaves detail, dx and dy at zero; notes fill them in afterwards.
RecRecord at(int type, int x, int y, int32_t time) {
  RecRecord r{};
  r.type = int16_t(type);
  r.x = int16_t(x);
  r.y = int16_t(y);
  r.time = time;
  return r;
}

struct Delivered {
  int type, x, y;
  int32_t time;
};

// Keeps each test's recording in a directory of its own and resets the demo options, which are
// globals that would otherwise carry over from one test to the next.
class DemoTest : public AreaTest {
 protected:
  std::string dir;
  std::string file;

  void SetUp() override {
    AreaTest::SetUp();
    toolkit_msgs = m_load_file(VYR_SOURCE_DIR "/data/env.msg");
    ASSERT_NE(toolkit_msgs, nullptr);
    real_input().clear();
    click_after() = -1;
    key_after() = -1;
    demo_set_source(scripted_source);
    // The process id keeps test programs running side by side out of each other's files.
    dir = ::testing::TempDir() + "demo_test_" + std::to_string(::getpid());
    mkdir(dir.c_str(), 0700);
    file = dir + "/run.rec";
    demo_edit_mode = demo_quit_mode = demo_loop_mode = 0;
    demo_end_minutes = demo_min_minutes = demo_note_wait = 0;
    harness_msgbox_clear();
  }
  void TearDown() override {
    // Stops first, since a failed assertion can leave a recording or playback running that still
    // uses the source and the messages.
    demo_stop();
    demo_set_source(nullptr);
    m_free(toolkit_msgs);
    toolkit_msgs = nullptr;
    remove(file.c_str());
    // Works only on an empty directory, so the file has to be removed before it.
    rmdir(dir.c_str());
    AreaTest::TearDown();
  }

  // Reads events through the hook until the playback ends; the non-null
  // events delivered.
  std::vector<Delivered> play_all(int limit = 20000) {
    std::vector<Delivered> got;
    // Mode 2 is playback, 1 recording and 0 neither. The limit ends a playback that gets stuck.
    for (int i = 0; i < limit && demo_mode() == 2; i++) {
      Event ev{};
      i_get_hook()(&ev, 0);
      if (ev.type != E_NULL) got.push_back({ev.type, ev.root_x, ev.root_y, ev.time});
    }
    return got;
  }
  std::string last_box() {
    auto& log = harness_msgbox_log();
    return log.empty() ? "" : log.back().text;
  }
};

TEST_F(DemoTest, ThreeClicksAndEscapeMakeAByteExactRecording) {
  ASSERT_TRUE(demo_record(file.c_str()));
  for (int i = 0; i < 3; i++) {
    real_input().push_back(input(E_LEFT_DOWN, 40, 30));
    real_input().push_back(input(E_LEFT_UP, 40, 30));
  }
  // Escape ends the recording and is not written: seven events go in, six records come out.
  real_input().push_back(input(E_KEY, 40, 30, DEMO_KEY_ESCAPE));
  for (int i = 0; i < 10 && demo_mode() == 1; i++) {
    Event ev;
    i_get_hook()(&ev, 0);
  }
  ASSERT_EQ(demo_mode(), 0);
  Bytes b = file_bytes(file);
  ASSERT_EQ(b.size(), size_t(12 + 6 * 18));
  // The explicit length of 4 makes the comparison include the zero byte after the letters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.data()), 4), std::string("REC\0", 4));
  EXPECT_EQ(get32(b, 4), int32_t(b.size()));
  // The checksum covers the records, not the header.
  EXPECT_EQ(get32(b, 8), rec_xor(b.data() + 12, b.size() - 12));
  for (int i = 0; i < 6; i++) {
    RecRecord r = rec_decode(b.data() + 12 + 18 * i);
    EXPECT_EQ(r.type, i % 2 ? E_LEFT_UP : E_LEFT_DOWN);
    EXPECT_EQ(r.x, 40);
    EXPECT_EQ(r.y, 30);
  }
}

TEST_F(DemoTest, EveryFlushLeavesATrueHeader) {
  ASSERT_TRUE(demo_record(file.c_str()));
  real_input().push_back(input(E_LEFT_DOWN, 5, 5));
  Event ev;
  i_get_hook()(&ev, 0);
  // Still recording: what a crash would leave on disk already checks out.
  Bytes b = file_bytes(file);
  RecCheck c = rec_check(b.data(), b.size(), ROOT_W, ROOT_H);
  EXPECT_EQ(c.problem, REC_OK);
  EXPECT_EQ(c.records, 1u);
}

TEST_F(DemoTest, ACutOffRecordingPlaysItsWholeRecords) {
  Bytes whole = recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 5), at(E_KEY, 1, 1, 9)});
  struct Case {
    const char* what;
    size_t cut;  // bytes of the last record left
  } cases[] = {{"cut before the last record", 0}, {"half a record", 9}, {"all but one byte", 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The header counts two records; the third was being written.
    Bytes b(whole.begin(), whole.end() - 18 + long(c.cut));
    // Gives the cut file the header of a two-record recording. For a cut of 9 the file has 66 - 18
    // + 9 = 57 bytes while the header says 48, and its checksum covers just those two records.
    Bytes two = recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 5)});
    std::copy(two.begin(), two.begin() + 12, b.begin());
    write_bytes(file, b);
    ASSERT_TRUE(demo_play(file.c_str()));
    auto got = play_all();
    // The unfinished key record is dropped without refusing the file.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].type, E_LEFT_DOWN);
    EXPECT_EQ(got[1].type, E_LEFT_UP);
  }
}

TEST_F(DemoTest, BadRecordingsAreRefusedBeforeAnythingPlays) {
  Bytes good = recording({at(E_LEFT_DOWN, 10, 10, 0), at(E_LEFT_UP, 10, 10, 5)});
  // Changes one byte and leaves the header alone, so the header no longer matches a changed
  // record.
  auto with = [&](size_t pos, uint8_t value) {
    Bytes b = good;
    b[pos] = value;
    return b;
  };
  // Without a matching checksum each changed record would be refused for that, and the check on
  // its content would not be reached.
  auto rehead = [](Bytes b) {  // a true header over changed records
    rec_encode_header(b.data(), int32_t(b.size()), rec_xor(b.data() + 12, b.size() - 12));
    return b;
  };
  RecRecord note = at(REC_NOTE, 20, 20, 0);
  note.dx = 100;
  note.dy = 50;
  note.detail = 40;  // more text than the file has
  // Five characters stand where the note announces 40. The header is true, so only the note's own
  // length can be at fault.
  Bytes long_note = recording({note}, "short");
  struct Case {
    const char* what;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"wrong magic", with(0, 'X'), "not a recording"},
      {"too short for a header", Bytes(good.begin(), good.begin() + 7), "not a recording"},
      {"length beyond the file", with(4, uint8_t(good[4] + 18)), "length"},
      {"whole records past the length",
       [&] {
         // A further whole record makes the file 66 bytes long against 48 in the header. A tail
         // shorter than a record is ignored, but this one is refused.
         Bytes b = good;
         b.insert(b.end(), good.begin() + 12, good.begin() + 30);
         return b;
       }(),
       "length"},
      {"one changed byte", with(20, uint8_t(good[20] ^ 1)), "checksum"},
      {"unknown record type", rehead(with(12, 0x03)), "unknown type"},
      {"null event recorded", rehead([&] {
         Bytes b = with(12, 0);
         b[13] = 0x40;
         return b;
       }()),
       "unknown type"},
      {"off the screen", rehead(with(16, 250)), "outside the screen"},
      {"negative position", rehead(with(19, 0xFF)), "outside the screen"},
      {"note past the end", long_note, "runs past the end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes(file, c.bytes);
    // Cleared for each case so that last_box cannot find the message of the one before.
    harness_msgbox_clear();
    EXPECT_FALSE(demo_play(file.c_str()));
    EXPECT_EQ(demo_mode(), 0);
    // A refused file must not leave the player's hook installed.
    EXPECT_EQ(i_get_hook(), nullptr);
    EXPECT_NE(last_box().find(c.reason), std::string::npos) << last_box();
    EXPECT_NE(last_box().find(file), std::string::npos) << last_box();
  }
  remove(file.c_str());
  EXPECT_FALSE(demo_play(file.c_str()));  // missing
  EXPECT_FALSE(last_box().empty());
}

TEST_F(DemoTest, LongPausesShrinkToOneSecondAndShortOnesStay) {
  // The gaps are 50, 500 and 50; only the middle one is over the limit of 100, so playback takes
  // about 200 instead of 600.
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 50),
                               at(E_LEFT_DOWN, 1, 1, 550), at(E_LEFT_UP, 1, 1, 600)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  auto got = play_all();
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[1].time - got[0].time, 50);  // half a second kept
  EXPECT_NEAR(got[2].time - got[1].time, 100, 1);  // five seconds shortened to one (one poll)
  EXPECT_EQ(got[3].time - got[2].time, 50);
}

TEST_F(DemoTest, AClockThatGoesBackwardsCountsAsNoTime) {
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 30)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  Event ev;
  i_get_hook()(&ev, 0);
  EXPECT_EQ(ev.type, E_LEFT_DOWN);
  // The clock goes back 500 s. Waiting for it to catch up would take 50,000 null reads, more than
  // the 20,000 play_all allows, so the release arrives only if the jump is ignored.
  harness_clock_set(harness_clock_now() - 500000);  // the tick count jumps back
  auto got = play_all();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, E_LEFT_UP);
}

TEST_F(DemoTest, LoopModeStartsAgainAndEscapeEnds) {
  demo_loop_mode = 1;
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 2, 2, 1)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  std::vector<int> xs;
  // A looping playback does not end by itself, so reading stops after five events; the positions 1
  // and 2 tell the two records apart.
  for (int i = 0; i < 200 && xs.size() < 5; i++) {
    Event ev;
    i_get_hook()(&ev, 0);
    if (ev.type != E_NULL) xs.push_back(ev.root_x);
  }
  EXPECT_EQ(xs, (std::vector<int>{1, 2, 1, 2, 1}));
  demo_loop_mode = 0;
  // One record of the current round is still unplayed, so it is the key that ends the playback.
  real_input().push_back(input(E_KEY, 0, 0, DEMO_KEY_ESCAPE));
  Event ev;
  i_get_hook()(&ev, 0);
  EXPECT_EQ(demo_mode(), 0);
}

TEST_F(DemoTest, PlaybackShorterThanPtEndsTheProgram) {
  demo_min_minutes = 10;
  // The recording spans 3 * 6000 centiseconds, three minutes, against the ten that are required.
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 3 * 6000)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  EXPECT_THROW(play_all(), GbStop);
  // Cleared before TearDown so that demo_stop runs without the minimum.
  demo_min_minutes = 0;
}

TEST_F(DemoTest, SyncMarksWaitForTheProgram) {
  RecRecord sync{};
  sync.type = REC_SYNC;
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), sync, at(E_LEFT_UP, 1, 1, 0)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  Event ev;
  i_get_hook()(&ev, 0);
  EXPECT_EQ(ev.type, E_LEFT_DOWN);
  // The release has the same time as the press, so it is due at once; the mark alone holds it back
  // through these 50 reads.
  for (int i = 0; i < 50; i++) {
    i_get_hook()(&ev, 0);
    ASSERT_EQ(ev.type, E_NULL);
  }
  // One call releases one mark, and the very next read delivers the event behind it.
  demo_sync();
  i_get_hook()(&ev, 0);
  EXPECT_EQ(ev.type, E_LEFT_UP);
}

TEST_F(DemoTest, NotesShowTheirTextAndWaitForAClick) {
  RecRecord note = at(REC_NOTE, 20, 20, 0);
  note.dx = 120;
  note.dy = 60;
  // The length of "Hello", which follows the record in the file.
  note.detail = 5;
  write_bytes(file, recording({note, at(E_LEFT_DOWN, 1, 1, 0)}, "Hello"));
  demo_note_wait = 60;  // a guard: the click must close it long before
  ASSERT_TRUE(demo_play(file.c_str()));
  // Set after demo_play and before the reads, so the click arrives while the note is on show.
  click_after() = 20;
  int32_t start = gb_time(nullptr);
  auto got = play_all();
  // About 20 null reads pass before the click, far less than 100, so the note did not wait out its
  // guard.
  EXPECT_LT(gb_time(nullptr) - start, 100);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].type, E_LEFT_DOWN);
  EXPECT_EQ(got[0].x, 1);  // the recorded press, not the one that closed the note
}

}  // namespace

namespace {
TEST_F(DemoTest, EditModeWithoutChangesLeavesTheRecordingAsItWas) {
  demo_edit_mode = 1;
  RecRecord note = at(REC_NOTE, 20, 20, 0);
  note.dx = 120;
  note.dy = 60;
  note.detail = 2;
  Bytes b = recording({at(E_LEFT_DOWN, 1, 1, 0), note, at(E_LEFT_UP, 1, 1, 0)}, "Hi");
  write_bytes(file, b);
  ASSERT_TRUE(demo_play(file.c_str()));
  // The click closes the note in the middle of the recording; without it the playback would not be
  // let on to the release.
  click_after() = 5;
  auto got = play_all();
  EXPECT_EQ(got.size(), 2u);
  // Compares the whole file, so header, note text and record times must all come out unchanged.
  EXPECT_EQ(file_bytes(file), b);
  EXPECT_FALSE(std::ifstream(dir + "/demo.$$$").good());  // the copy is gone
}
}  // namespace

namespace {
TEST_F(DemoTest, ThePauseKeyKeepsItsKeysAndItsTimeOutOfTheRecording) {
  ASSERT_TRUE(demo_record(file.c_str()));
  real_input().push_back(input(E_LEFT_DOWN, 40, 30));
  real_input().push_back(input(E_KEY, 40, 30, DEMO_REAL_KEY_PAUSE));
  // The countdown starts before the first read, so the two queued events use up two of its 300
  // steps.
  key_after() = 300;  // 3 s of pause, ended by a key
  Event ev;
  i_get_hook()(&ev, 0);
  // This single call reads the pause key, waits through the pause and comes back with a null event
  // once the 'k' arrives.
  i_get_hook()(&ev, 0);
  EXPECT_EQ(ev.type, E_NULL);
  // Queued only now, because the pause would have read these events if they had been waiting.
  real_input().push_back(input(E_LEFT_UP, 40, 30));
  real_input().push_back(input(E_KEY, 40, 30, DEMO_KEY_ESCAPE));
  for (int i = 0; i < 10 && demo_mode() == 1; i++) i_get_hook()(&ev, 0);
  ASSERT_EQ(demo_mode(), 0);
  Bytes b = file_bytes(file);
  // Only the press and the release are there: the pause key, the 'k' that ended the pause and
  // Escape are left out.
  ASSERT_EQ(b.size(), size_t(12 + 2 * 18));
  RecRecord down = rec_decode(b.data() + 12), up = rec_decode(b.data() + 30);
  EXPECT_EQ(down.type, E_LEFT_DOWN);
  EXPECT_EQ(up.type, E_LEFT_UP);
  // About 300 centiseconds passed on the clock between the two, but the pause is taken out of the
  // recorded times.
  EXPECT_LT(up.time - down.time, 50);
}

TEST_F(DemoTest, ThePauseKeyHoldsThePlayback) {
  write_bytes(file, recording({at(E_LEFT_DOWN, 1, 1, 0), at(E_LEFT_UP, 1, 1, 20)}));
  ASSERT_TRUE(demo_play(file.c_str()));
  // Comes from the real input, not from the recording, so it is read while the playback is under
  // way.
  real_input().push_back(input(E_KEY, 0, 0, DEMO_KEY_PAUSE));
  key_after() = 300;
  int32_t start = gb_time(nullptr);
  auto got = play_all();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_GE(got[1].time - start, 300);  // the 3 s pause came first
  // The recorded gap of 20 is kept, so the paused time is not charged to the playback.
  EXPECT_EQ(got[1].time - got[0].time, 20);
}
}  // namespace
