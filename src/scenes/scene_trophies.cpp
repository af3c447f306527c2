// The trophy room "Trophies" for a phone held upright: the header (home and
// the room's name), one row a trophy from the lowest up, and the player's
// records at the foot.
#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "scenes/arena_view.h"
#include "scenes/scene_builders.h"
#include "screens/trophy_gui.h"
#include "services/services.h"

namespace {

// ---- scene values (canvas pixels, origin at the centre, +y up)
const eng::Color kShade{0.02f, 0.03f, 0.08f, 0.72f};
const eng::Color kGold = eng::Color::FromBytes(255, 214, 102);
const eng::Color kSoft = eng::Color::FromBytes(180, 214, 255);

// Header
const eng::Vec2 kHeaderPos{0, 858}, kHeaderSize{1040, 170};
const eng::Vec2 kHomePos{-440, 858}, kHomeSize{150, 150};
const eng::Vec2 kRoomTitlePos{0, 858}, kRoomTitleBox{560, 90};
constexpr int kRoomTitleFont = 64;

// Trophy rows, the lowest trophy at the top
const eng::Vec2 kRowSize{1000, 200};
// Rows are 200 high, so the pitch of 210 leaves a gap of 10. A fifth row is centred at 655 - 4 *
// 210 = -185 and ends at -285, just clear of the records panel, whose top edge is at -600 + 280 =
// -320; a sixth would run into it.
constexpr float kFirstRowY = 655, kRowPitch = 210;
// Inside a row
const eng::Vec2 kPicturePos{-385, 0}, kPictureSize{176, 176};
// Spans -250 to 330, between the picture's right edge at -297 and the reached mark's left edge at
// 345, so widening one of the three means moving the others.
const eng::Vec2 kNamePos{40, 36}, kNameBox{580, 72};
constexpr int kNameFont = 58;
const eng::Vec2 kNeedPos{40, -44}, kNeedBox{580, 56};
const eng::Vec2 kReachedPos{400, 0}, kReachedSize{110, 110};
constexpr int kNeedFont = 40;

// Records
const eng::Vec2 kRecordsPos{0, -600}, kRecordsSize{1040, 560};
const eng::Vec2 kRecordsTitlePos{0, -378}, kRecordsTitleBox{900, 64};
constexpr int kRecordsTitleFont = 48;
// With boxes 480 wide the columns span -495 to -15 and 15 to 495, inside the panel's edges at -520
// and 520.
constexpr float kRecordX[2] = {-255, 255};
constexpr float kRecordLabelY[2] = {-460, -672}, kRecordValueY[2] = {-548, -760};
const eng::Vec2 kRecordLabelBox{480, 50}, kRecordValueBox{480, 110};
constexpr int kRecordLabelFont = 38, kRecordValueFont = 88;

void BuildTrophies(eng::Engine& e) {
  EnsureServices(e);
  arena::BuildArenaView(e);

  eng::Node* canvas = arena::MakeScreenPanel(e, nullptr, "Canvas")->node();
  arena::MakeScreenPanel(e, canvas, "Shade", kShade);
  // Created before the widgets so that the home button can capture it, though its TrophyGui is
  // added at the very end.
  eng::Node* guiNode = e.CreateNode("TrophyGui", canvas);
  std::vector<arena::LocalizedTexts::Caption> captions;

  // Header, kept to the top of the screen; the records to its foot.
  using arena::Anchor;
  Anchor(arena::MakeImage(e, canvas, "Header", kHeaderPos, kHeaderSize, "ui/shop_header.png"), arena::kTop);
  // Looks TrophyGui up at the press, since it does not exist yet while the button is being made.
  // Without it a press does nothing.
  Anchor(arena::MakeButton(e, canvas, "Home", kHomePos, kHomeSize, "ui/btn_home.png",
                           [guiNode] {
                             if (auto* g = guiNode->Get<TrophyGui>()) g->BackToMain();
                           }),
         arena::kTop);
  captions.push_back({Anchor(arena::MakeText(e, canvas, "RoomTitle", kRoomTitlePos, kRoomTitleBox, kRoomTitleFont, kGold),
                             arena::kTop),
                      "트로피", "TROPHIES"});

  // Trophies
  std::array<TrophyGui::Row, Trophies::Count> rows;
  // Trophies count from 1 in node and picture names but from 0 in the arrays, hence the n - 1. The
  // rows are not anchored, unlike the header and the records.
  for (int n = 1; n <= Trophies::Count; ++n) {
    const std::string id = std::to_string(n);
    TrophyGui::Row& row = rows[size_t(n - 1)];
    // For n = 3 the centre is 655 - 210 * 2 = 235. The frame starts with the same locked picture
    // that TrophyGui gets as RowLocked.
    row.Frame = arena::MakeImage(e, canvas, "TrophyRow" + id, {0, kFirstRowY - kRowPitch * float(n - 1)}, kRowSize,
                                 "ui/trophy_row_locked.png");
    eng::Node* r = row.Frame->node();
    row.Picture = arena::MakeImage(e, r, "Trophy" + id, kPicturePos, kPictureSize, "");
    row.Name = arena::MakeText(e, r, "TrophyName" + id, kNamePos, kNameBox, kNameFont);
    row.Need = arena::MakeText(e, r, "TrophyNeed" + id, kNeedPos, kNeedBox, kNeedFont, kSoft, false);
    row.Name->align = row.Need->align = -1;
    row.ReachedMark = arena::MakeImage(e, r, "Reached" + id, kReachedPos, kReachedSize, "ui/trophy_reached.png")->node();
  }

  // Records: each value a text of its own beside its label.
  Anchor(arena::MakeImage(e, canvas, "Records", kRecordsPos, kRecordsSize, "ui/records_panel.png"), arena::kBottom);
  captions.push_back({Anchor(arena::MakeText(e, canvas, "RecordsTitle", kRecordsTitlePos, kRecordsTitleBox,
                                             kRecordsTitleFont, kGold),
                             arena::kBottom),
                      "기록", "RECORDS"});
  // The order matters: entry i becomes values[i], which is wired by index to the TrophyGui fields
  // at the end. Empty colour braces leave Color's default.
  struct Record {
    const char* name;
    const char *korean, *english;
    eng::Color colour;
  } records[4] = {{"RecordMatches", "경기 수", "MATCHES", {}},
                  {"RecordCatches", "잡은 횟수", "CATCHES", {}},
                  {"RecordGold", "획득 골드", "GOLD EARNED", kGold},
                  {"RecordBest", "최고 점수", "BEST SCORE", {}}};
  eng::Text* values[4];
  for (int i = 0; i < 4; ++i) {
    const float x = kRecordX[i % 2];
    const int line = i / 2;
    captions.push_back({Anchor(arena::MakeText(e, canvas, std::string(records[i].name) + "Label",
                                               {x, kRecordLabelY[line]}, kRecordLabelBox, kRecordLabelFont, kSoft,
                                               false),
                               arena::kBottom),
                        records[i].korean, records[i].english});
    values[i] = Anchor(arena::MakeText(e, canvas, records[i].name, {x, kRecordValueY[line]}, kRecordValueBox,
                                       kRecordValueFont, records[i].colour),
                       arena::kBottom);
    values[i]->fitWidth = true;  // a record of many digits shrinks instead of running off its half
  }

  guiNode->Add<arena::LocalizedTexts>([&](arena::LocalizedTexts& t) { t.captions = captions; });
  // Added once the widgets it points to exist. The lambda reads this function's locals by
  // reference, so it has to run before BuildTrophies returns.
  guiNode->Add<TrophyGui>([&](TrophyGui& g) {
    g.Rows = rows;
    for (int n = 1; n <= Trophies::Count; ++n) {
      // Trophy 1 fills slot 0 with ui/trophies/1.png and, below, ui/trophies/1_locked.png.
      g.LitImg[size_t(n - 1)] = {"ui/trophies/" + std::to_string(n) + ".png"};
      g.LockedImg[size_t(n - 1)] = {"ui/trophies/" + std::to_string(n) + "_locked.png"};
    }
    g.RowLit = {"ui/trophy_row.png"};
    g.RowLocked = {"ui/trophy_row_locked.png"};
    g.RecordMatches = values[0];
    g.RecordCatches = values[1];
    g.RecordGold = values[2];
    g.RecordBest = values[3];
  });
}

}  // namespace

void RegisterTrophiesScene() { eng::Engine::RegisterScene("Trophies", BuildTrophies); }
