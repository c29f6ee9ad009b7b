/*
 * Fills two pop-ups, the statistics with their bar chart and the list of recorded games, and reads
 * the recordings for the second. Both are opened through InfoOverlay::toggle, and a null result
 * ends the work, as there is then no panel to fill. ReplayList::newest turns the readable files of
 * a directory into entries, and ReplayList::toggle draws entries as buttons that hand the chosen
 * path to the caller's callback. Only the entry vector links the two steps, so the list shows the
 * files as they were at the scan.
 */
#include "StatsOverlay.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iterator>

#include "GameManager.h"
#include "InfoOverlay.h"
#include "ReplayFormat.h"
#include "engine/Label.h"
#include "engine/Layer.h"

namespace desktop {

namespace {

constexpr engine::Color3B kInk{60, 50, 90};
constexpr engine::Color3B kSoftInk{110, 96, 130};
// 8 MiB: a larger file is left out of the list before any of it is read into memory.
constexpr std::uintmax_t kMaxReplayBytes = 8u << 20;

bool english() {
    return GameManager::sharedGameManager()->isEnglish;
}

// The label is centred vertically on the point; anchorX 0 puts its left edge there, 1 its right
// edge and 0.5 its middle. Null when the label could not be made.
engine::LabelTTF* text(engine::Node& parent, const std::string& s, float size, engine::Color3B colour,
                       engine::Vec2 at, float anchorX, bool bold = false) {
    auto label = engine::LabelTTF::create(s, bold ? "Helvetica-Bold" : "Helvetica", size);
    if (!label)
        return nullptr;
    label->setColor(colour);
    label->setAnchorPoint({anchorX, 0.5f});
    label->setPosition(at);
    parent.addChild(label, 1);
    return label.get();
}

// Uses the time zone of the machine that shows the list, which need not be the one that recorded.
std::string dateOf(std::int64_t seconds) {
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm tm{};
    localtime_r(&t, &tm);
    char out[32];
    std::strftime(out, sizeof out, "%Y-%m-%d %H:%M", &tm);
    return out;
}

// Rounds to the nearest second: 59.6 gives 1:00 and 3725 gives 1:02:05. Hours appear from 3600
// seconds on, and a negative length shows as 0:00.
std::string lengthOf(double seconds) {
    const long s = std::max(0L, static_cast<long>(seconds + 0.5));
    char out[32];
    if (s >= 3600)
        std::snprintf(out, sizeof out, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(out, sizeof out, "%ld:%02ld", s / 60, s % 60);
    return out;
}

// The bars of the recent scores, the best one in the game's orange, in a box of the given size.
void chart(engine::Node& panel, const std::vector<int>& scores, engine::Rect box) {
    auto frame = engine::LayerColor::create({240, 230, 212, 255}, box.size.width, box.size.height);
    frame->setPosition(box.origin.x, box.origin.y);
    panel.addChild(frame, 1);
    if (scores.empty()) {
        text(*frame, english() ? "No finished game yet" : "还没有完成的游戏", 22, kSoftInk,
             {box.size.width / 2, box.size.height / 2}, 0.5f);
        return;
    }
    // At least 1, so a history of zeros does not divide zero by zero below.
    const int top = std::max(1, *std::max_element(scores.begin(), scores.end()));
    // The slot width follows from kRecent, not from the number of scores, so a short history keeps
    // the usual bar width and leaves the right side empty.
    const float pad = 10, slot = (box.size.width - 2 * pad) / float(GameFigures::kRecent);
    for (std::size_t i = 0; i < scores.size(); ++i) {
        // Heights are relative to the best score: a box 200 high leaves 180, so 50 against a top
        // of 200 gives 45. The floor of 3 keeps a zero score visible.
        const float h = std::max(3.0f, (box.size.height - 2 * pad) * float(scores[i]) / float(top));
        // Equal best scores are all highlighted; when every score is 0 none is, since top is then
        // 1.
        const bool best = scores[i] == top;
        auto bar = engine::LayerColor::create(best ? engine::Color4B{255, 150, 30, 255}
                                                   : engine::Color4B{90, 170, 230, 255},
                                              std::max(2.0f, slot - 4), h);
        bar->setPosition(pad + slot * float(i) + 2, pad);
        frame->addChild(bar);
    }
}

} // namespace

void StatsOverlay::toggle(const GameFigures& f) {
    const bool en = english();
    auto overlay = InfoOverlay::toggle(kTag, "statistics", en ? "Statistics" : "统计");
    if (!overlay)
        return;
    engine::Sprite& panel = overlay->panel();
    const engine::Size ps = panel.getContentSize();
    // An unset figure shows as a dash, so it cannot be taken for a score of 0.
    const auto number = [](std::optional<int> v) { return v ? std::to_string(*v) : std::string("–"); };
    const std::pair<std::string, std::string> rows[] = {
        {en ? "Games played" : "已玩局数", std::to_string(f.played)},
        {en ? "Best score" : "最高分", std::to_string(f.best)},
        {en ? "Average score" : "平均分", number(f.average)},
        {en ? "Last score" : "上一局得分", number(f.last)},
    };
    const float left = 70, right = ps.width - 70;
    float y = ps.height - 150;
    for (const auto& [name, value] : rows) {
        text(panel, name, 26, kSoftInk, {left, y}, 0);
        text(panel, value, 30, kInk, {right, y}, 1, true);
        y -= 52;
    }
    char caption[96];
    std::snprintf(caption, sizeof caption, en ? "The last %zu games" : "最近 %zu 局", f.recent.size());
    text(panel, f.recent.empty() ? std::string() : std::string(caption), 20, kSoftInk, {left, y - 4}, 0);
    const float chartTop = y - 24, chartBottom = 140;
    // The four rows and the gap put the chart's top at ps.height - 382. The floor of 60 keeps the
    // box from getting a negative height on a low panel.
    chart(panel, f.recent,
          engine::Rect{left, chartBottom, right - left, std::max(60.0f, chartTop - chartBottom)});
}

// A directory that is missing or cannot be read gives an empty list, not an exception: the calls
// that scan it report through ec, which ends the loop.
std::vector<ReplayEntry> ReplayList::newest(const std::filesystem::path& dir,
                                            const std::filesystem::path& skip) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::filesystem::path& p = it->path();
        // Only the file name is compared, so the skipped path may be relative or absolute. The
        // default empty path skips nothing.
        if (p.extension() == ".smreplay" && p.filename() != skip.filename() && it->is_regular_file(ec))
            files.push_back(p);
    }
    // Descending names put the newest first only as long as the names sort by time; the files' own
    // timestamps are not looked at.
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.filename() > b.filename(); });
    std::vector<ReplayEntry> entries;
    for (const auto& p : files) {
        // Counts accepted entries, so files that are passed over take no place, and older files
        // are not opened once the list is full.
        if (entries.size() == kShown)
            break;
        if (std::filesystem::file_size(p, ec) > kMaxReplayBytes || ec)
            continue;
        std::ifstream in(p, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        replay::Refusal refusal;
        const auto file = replay::readReplay(bytes, refusal);
        if (!file)
            continue; // not a replay this build reads
        ReplayEntry e;
        e.file = p;
        e.startedAt = file->header.startedAt;
        e.bestScore = file->bestScore();
        // The header holds no length, so it is summed from the tick records: 600 frames of 1/60
        // add about 10 seconds. This decodes the records a second time, after readReplay.
        replay::RecordCursor cursor(*file);
        for (replay::Record r; cursor.next(r);)
            if (r.type == replay::RecordType::Ticks)
                e.seconds += double(r.dt) * r.count;
        e.ended = file->ended();
        entries.push_back(std::move(e));
    }
    return entries;
}

void ReplayList::toggle(const std::vector<ReplayEntry>& entries,
                        std::function<void(const std::filesystem::path&)> watch) {
    const bool en = english();
    auto overlay = InfoOverlay::toggle(kTag, "replays", en ? "Replays" : "回放");
    if (!overlay)
        return;
    engine::Sprite& panel = overlay->panel();
    const engine::Size ps = panel.getContentSize();
    const float left = 56, width = ps.width - 2 * left;
    // Offsets from a row's left edge. The heading node sits at the left margin so that the same
    // numbers line its words up with the columns.
    const float dateX = 16, scoreX = width - 130, lengthX = width - 16;
    float y = ps.height - 140;
    auto heading = engine::Node::create();
    heading->setPosition(left, y);
    panel.addChild(heading, 1);
    text(*heading, en ? "Date" : "日期", 20, kSoftInk, {dateX, 0}, 0);
    text(*heading, en ? "Score" : "得分", 20, kSoftInk, {scoreX, 0}, 1);
    text(*heading, en ? "Length" : "时长", 20, kSoftInk, {lengthX, 0}, 1);
    y -= 46;
    if (entries.empty())
        text(panel,
             en ? "No replays yet: every window session is recorded" : "还没有回放：每次窗口游戏都会录下", 21,
             kSoftInk, {ps.width / 2, y - 40}, 0.5f);
    // Room is shared out for kShown rows even when there are fewer entries. On a panel 700 high y
    // is 514 here, so a row gets min(52, 364 / 8) = 45.5.
    const float rowHeight = std::min(52.0f, (y - 150) / float(kShown));
    int tag = kFirstItemTag;
    for (const ReplayEntry& e : entries) {
        // The button is pressed long after this call has returned, when entries may be gone, so
        // its callback holds copies of the path and of watch.
        const std::filesystem::path file = e.file;
        auto row = engine::MenuItem::create([watch, file](engine::Node*) {
            GameManager::sharedGameManager()->play(1);
            if (watch)
                watch(file);
        });
        row->setContentSize({width, rowHeight - 6});
        row->setPosition(ps.width / 2, y);
        row->setTag(tag++);
        auto stripe = engine::LayerColor::create({240, 230, 212, 255}, width, rowHeight - 6);
        row->addChild(stripe);
        const float mid = (rowHeight - 6) / 2;
        text(*row, dateOf(e.startedAt) + (e.ended ? "" : (en ? "  (cut short)" : "（未正常结束）")), 22, kInk,
             {dateX, mid}, 0);
        text(*row, std::to_string(e.bestScore), 24, kInk, {scoreX, mid}, 1, true);
        text(*row, lengthOf(e.seconds), 22, kInk, {lengthX, mid}, 1);
        overlay->buttons().addChild(row);
        y -= rowHeight;
    }
    if (!entries.empty())
        text(panel, en ? "Enter or a click plays it in a new window" : "回车键或点击：在新窗口中播放", 19,
             kSoftInk, {ps.width / 2, 128}, 0.5f);
}

} // namespace desktop
