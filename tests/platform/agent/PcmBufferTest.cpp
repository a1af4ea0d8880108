// The bounded buffer between the synthesiser thread and the audio device.
#include "platform/agent/PcmBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace {

// One step of a buffer's life, run on one thread: writes that do not fit
// are left out (the threaded tests below cover waiting).
struct Step
{
    // Discard is a read into a null pointer: the bytes leave the buffer without being copied
    // anywhere.
    enum Kind { Write, Read, Discard, Close, Cancel } kind;
    qint64 bytes = 0;
    qint64 expect = 0; // bytes read, or 1/0 for a write that succeeds/fails
};

struct Case
{
    const char* name;
    // 0 means no limit, as the UnboundedHoldsAll case shows.
    qint64 limit;
    std::vector<Step> steps;
    // What the buffer's counters must say after the last step. Usually held is written less taken,
    // but cancelling drops samples without counting them as taken: CancelLetsGoOfTheSamples ends
    // with 80 written, 0 taken and 0 held.
    qint64 held, peak, written, taken;
    bool atEnd;
};

// Writes count up through the bytes 0, 1, 2 ...; reads check they come
// back in order, across block boundaries.
class Steps : public ::testing::TestWithParam<Case>
{
};

TEST_P(Steps, HoldAndGiveBackInOrder)
{
    const Case& c = GetParam();
    nb::PcmBuffer b(c.limit);
    // Next value to write and next value expected back. Both wrap from 255 to 0 in the same way,
    // so they stay in step however many bytes pass.
    unsigned char in = 0, out = 0;
    for (const Step& s : c.steps) {
        switch (s.kind) {
        case Step::Write: {
            std::string block(size_t(s.bytes), '\0');
            for (char& ch : block)
                ch = char(in++);
            EXPECT_EQ(b.write(block.data(), s.bytes), s.expect != 0) << "write " << s.bytes;
            // A refused write stored nothing, so its values are handed back; otherwise the next
            // accepted block would seem to follow a gap.
            if (!s.expect)
                in = (unsigned char)(in - s.bytes);
            break;
        }
        case Step::Read: {
            std::string got(size_t(s.bytes), '\0');
            const qint64 n = b.read(got.data(), s.bytes);
            EXPECT_EQ(n, s.expect) << "read " << s.bytes;
            for (qint64 i = 0; i < n; ++i)
                EXPECT_EQ((unsigned char)got[size_t(i)], out++) << "byte " << i;
            break;
        }
        case Step::Discard:
            EXPECT_EQ(b.read(nullptr, s.bytes), s.expect);
            // Discarded bytes still use up their place in the sequence. In DiscardCountsAsTaken 20
            // are skipped, so the next read must begin with the value 20.
            out = (unsigned char)(out + s.expect);
            break;
        case Step::Close: b.close(); break;
        case Step::Cancel: b.cancel(); break;
        }
    }
    EXPECT_EQ(b.held(), c.held);
    EXPECT_EQ(b.peakHeld(), c.peak);
    EXPECT_EQ(b.written(), c.written);
    EXPECT_EQ(b.taken(), c.taken);
    EXPECT_EQ(b.atEnd(), c.atEnd);
}

using S = Step;
// After the steps come held, peak, written, taken and atEnd. In ReadMakesRoom, 60 written less 30
// read plus 70 written leaves 100 held, exactly the limit, with 130 written and 30 taken.
INSTANTIATE_TEST_SUITE_P(
    Buffer, Steps,
    ::testing::Values(
        Case{"Empty", 100, {{S::Read, 10, 0}}, 0, 0, 0, 0, false},
        Case{"OneBlockBackWhole", 100, {{S::Write, 40, 1}, {S::Read, 100, 40}}, 0, 40, 40, 40, false},
        Case{"ReadsSplitABlock", 100, {{S::Write, 40, 1}, {S::Read, 15, 15}, {S::Read, 15, 15}, {S::Read, 15, 10}}, 0, 40, 40, 40, false},
        Case{"ReadsSpanBlocks", 100, {{S::Write, 30, 1}, {S::Write, 30, 1}, {S::Write, 30, 1}, {S::Read, 50, 50}, {S::Read, 50, 40}},
             0, 90, 90, 90, false},
        Case{"FillsToTheLimitExactly", 100, {{S::Write, 60, 1}, {S::Write, 40, 1}}, 100, 100, 100, 0, false},
        Case{"ReadMakesRoom", 100, {{S::Write, 60, 1}, {S::Read, 30, 30}, {S::Write, 70, 1}}, 100, 100, 130, 30, false},
        Case{"ABlockLargerThanTheLimitGoesIntoAnEmptyBuffer", 100, {{S::Write, 250, 1}, {S::Read, 300, 250}}, 0, 250, 250, 250, false},
        Case{"DiscardCountsAsTaken", 100, {{S::Write, 50, 1}, {S::Discard, 20, 20}, {S::Read, 50, 30}}, 0, 50, 50, 50, false},
        Case{"UnboundedHoldsAll", 0, {{S::Write, 1000, 1}, {S::Write, 1000, 1}, {S::Write, 1000, 1}}, 3000, 3000, 3000, 0, false},
        Case{"CloseKeepsWhatIsHeld", 100, {{S::Write, 50, 1}, {S::Close}, {S::Read, 20, 20}}, 30, 50, 50, 20, false},
        Case{"ClosedAndReadOutIsTheEnd", 100, {{S::Write, 50, 1}, {S::Close}, {S::Read, 80, 50}}, 0, 50, 50, 50, true},
        Case{"NoWriteAfterClose", 100, {{S::Close}, {S::Write, 10, 0}}, 0, 0, 0, 0, true},
        Case{"CancelLetsGoOfTheSamples", 100, {{S::Write, 80, 1}, {S::Cancel}, {S::Read, 80, 0}}, 0, 80, 80, 0, true},
        Case{"NoWriteAfterCancel", 100, {{S::Cancel}, {S::Write, 10, 0}}, 0, 0, 0, 0, true},
        Case{"EmptyWriteIsFine", 100, {{S::Write, 0, 1}}, 0, 0, 0, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A writer that waits on a full buffer, on its own thread; the steps that
// free it are taken on the test's thread.
struct Waiter
{
    Waiter(nb::PcmBuffer& b, qint64 n) : buffer(b), bytes(n) {}
    void start()
    {
        // The thread works through this object, so a Waiter must stay where it is and be joined
        // before it goes; destroying a std::thread that is still joinable ends the program.
        thread = std::thread([this] {
            const std::string block(size_t(bytes), 'x');
            result = buffer.write(block.data(), bytes);
        });
    }
    nb::PcmBuffer& buffer;
    qint64 bytes;
    // Starts as true so that the false expected after a cancel can only have come from write().
    // Read it after join(), which makes the thread's assignment visible.
    bool result = true;
    std::thread thread;
};

TEST(BufferWaits, AFullBufferHoldsTheWriterUntilThereIsRoom)
{
    nb::PcmBuffer b(100);
    ASSERT_TRUE(b.write(std::string(90, 'a').data(), 90));
    Waiter w(b, 30);
    w.start();
    // Not enough room yet: 90 + 30 > 100 until at least 20 are read.
    char sink[20];
    // Leaves 80 held, and 80 + 30 is still over 100. The check of written() therefore holds
    // whether or not the other thread has reached its write yet.
    EXPECT_EQ(b.read(sink, 10), 10);
    EXPECT_EQ(b.written(), 90) << "the writer still waits";
    // Now 60 are held and 60 + 30 fits, so the writer can finish with 90 in the buffer.
    EXPECT_EQ(b.read(sink, 20), 20);
    w.thread.join();
    EXPECT_TRUE(w.result);
    EXPECT_EQ(b.held(), 90);
    EXPECT_LE(b.peakHeld(), 100);
}

TEST(BufferWaits, CancelWakesAWriterOnAFullBuffer)
{
    nb::PcmBuffer b(100);
    ASSERT_TRUE(b.write(std::string(100, 'a').data(), 100));
    Waiter w(b, 10);
    w.start();
    // This may run before the writer has begun to wait or after. Both orders must end in a failed
    // write, so the test needs no pause between them.
    b.cancel();
    w.thread.join(); // a writer left waiting would hang here
    EXPECT_FALSE(w.result);
    EXPECT_EQ(b.held(), 0);
}

TEST(BufferWaits, WaitBelowEndsOnRoomOrCancel)
{
    nb::PcmBuffer b(100);
    ASSERT_TRUE(b.write(std::string(80, 'a').data(), 80));
    // Set to the opposite of what is expected, as is the flag further down, so that each result
    // has to come from waitBelow() itself.
    bool roomed = false;
    std::thread t([&] { roomed = b.waitBelow(50); });
    // 80 less 40 leaves 40, which is under the 50 being waited for.
    EXPECT_EQ(b.read(nullptr, 40), 40);
    t.join();
    EXPECT_TRUE(roomed);

    bool cancelled = true;
    // The 40 bytes still held are over 10 and nobody reads any more, so only the cancel can end
    // this wait.
    std::thread u([&] { cancelled = b.waitBelow(10); });
    b.cancel();
    u.join();
    EXPECT_FALSE(cancelled);
}

TEST(BufferWaits, AWriterAndAReaderPassEveryByteInOrderWithinTheBound)
{
    nb::PcmBuffer b(4096);
    // A block is 2162 bytes, so two of them (4324) exceed the limit of 4096 and the writer has to
    // wait for the reader. The reader's 1000-byte chunks do not line up with the blocks either.
    constexpr int kBlocks = 2000, kBlock = 1081 * 2;
    std::thread writer([&] {
        std::string block(kBlock, '\0');
        for (int i = 0; i < kBlocks; ++i) {
            // Each byte is its position in the whole stream modulo 251. A block is 8 * 251 + 154
            // bytes long, so neighbouring blocks start at different values and a lost or swapped
            // block shows up.
            for (int j = 0; j < kBlock; ++j)
                block[size_t(j)] = char((i * kBlock + j) % 251);
            ASSERT_TRUE(b.write(block.data(), kBlock));
        }
        // atEnd() turns true only once the buffer is closed and read out; without this the
        // reader's loop would never finish.
        b.close();
    });
    qint64 at = 0;
    char chunk[1000];
    while (!b.atEnd()) {
        const qint64 n = b.read(chunk, sizeof chunk);
        for (qint64 i = 0; i < n; ++i, ++at)
            ASSERT_EQ((unsigned char)chunk[i], at % 251) << "byte " << at;
        // read() returns 0 on an empty buffer instead of waiting, so the reader gives up its turn
        // to let the writer run.
        if (n == 0)
            std::this_thread::yield();
    }
    writer.join();
    // Counts all 4324000 bytes, which also catches an end reported too early.
    EXPECT_EQ(at, qint64(kBlocks) * kBlock);
    EXPECT_LE(b.peakHeld(), 4096);
}

} // namespace
