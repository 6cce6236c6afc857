// The line buffer of the pipe and socket readers: lines split across reads, several lines in one
// read, and a line that never ends within the limit.
#include "tests/support/TestSupport.h"
#include "common/LineBuffer.h"
#include <string>
#include <vector>

namespace {

// Feeds the reads through the buffer as a reader does (at most `chunk` bytes a read) and takes every
// line that ends; "FULL" marks the point where the buffer filled without a line.
std::vector<std::string> Lines(CLineBuffer& buffer, const std::vector<std::string>& reads, size_t chunk) {
    std::vector<std::string> lines;
    for (const std::string& read : reads) {
        size_t at = 0;
        while (at < read.size()) {
            size_t n = std::min(buffer.Room(chunk), read.size() - at);
            if (n == 0) {
                lines.push_back("FULL");
                buffer.Clear();
                continue;
            }
            memcpy(buffer.Space(), read.data() + at, n);
            buffer.Commit(n);
            at += n;
            for (int lf = buffer.FindLineFeed(); lf >= 0; lf = buffer.FindLineFeed()) {
                lines.emplace_back(buffer.Data(), static_cast<size_t>(lf));
                buffer.Consume(lf);
            }
            if (buffer.IsFull()) {
                lines.push_back("FULL");
                buffer.Clear();
            }
        }
    }
    return lines;
}

std::string Join(const std::vector<std::string>& items) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "|" : "") + items[i];
    return out;
}

}

TEST_CASE("The line buffer hands out each line once, however the bytes arrive") {
    const struct {
        const char* name;
        std::vector<std::string> reads;
        size_t chunk;
        size_t limit;
        const char* lines;
        size_t heldAfter;
    } rows[] = {
        {"one read per line", {"a=1\n", "b=2\n"}, 16, 64, "a=1|b=2", 0},
        {"a line across reads", {"lo", "ng=va", "lue\n"}, 16, 64, "long=value", 0},
        {"two lines in one read", {"x\ny\n"}, 16, 64, "x|y", 0},
        {"small chunks", {"abc\ndef\n"}, 3, 64, "abc|def", 0},
        {"a partial line stays", {"done\npart"}, 16, 64, "done", 4},
        {"an empty line", {"\n", "z\n"}, 16, 64, "|z", 0},
        {"a line exactly at the limit", {"1234567\n"}, 16, 8, "1234567", 0},
        {"a line longer than the limit", {"0123456789\n"}, 4, 8, "FULL|89", 0},
    };
    for (const auto& row : rows) {
        CAPTURE(std::string(row.name));
        CLineBuffer buffer(row.limit);
        CHECK(Join(Lines(buffer, row.reads, row.chunk)) == row.lines);
        CHECK(buffer.Held() == row.heldAfter);
    }
}

TEST_CASE("A read never runs past the buffer, and slack leaves room beyond a full line") {
    CLineBuffer exact(4);
    CHECK(exact.Room(16) == 4);
    exact.Commit(3);
    CHECK(exact.Room(16) == 1);
    CHECK_FALSE(exact.IsFull());
    exact.Commit(5);  // more than there is room for is cut
    CHECK(exact.Held() == 4);
    CHECK(exact.IsFull());
    CHECK(exact.Room(16) == 0);

    CLineBuffer slack(4, 2);
    slack.Commit(4);
    CHECK(slack.IsFull());
    CHECK(slack.Room(16) == 2);
}
