#include "core/Game.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace zobrak {

namespace {

// The offset of an arrow key, or 0 for any other key.
int16_t Offset(int16_t keyCode) {
    switch (keyCode) {
    case KeyLeft:
        return -1;
    case KeyUp:
        return -10;
    case KeyRight:
        return 1;
    case KeyDown:
        return 10;
    default:
        return 0;
    }
}

// Whether cell n lies on the board's edge in the direction of offset d (nothing lies beyond).
bool OnEdge(int n, int d) {
    switch (d) {
    case -1:
        return n % 10 == 1;
    case -10:
        return n <= 10;
    case 1:
        return n % 10 == 0;
    default:
        return n >= 91;
    }
}

bool IsThing(int16_t code) {
    return code == Piece || code == Block || code == PieceOnTarget;
}

// The code a pushed thing takes on the cell it lands on.
int16_t Landed(int16_t thing, int16_t beyond) {
    if (thing == Block)
        return Block;
    return beyond == Target ? PieceOnTarget : Piece;
}

// Writes " n" (the number with its sign place) at out; returns the position after it.
char* PutNumber(char* out, int n) {
    *out++ = ' ';
    char digits[8];
    int len = 0;
    do {
        digits[len++] = static_cast<char>('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (len > 0)
        *out++ = digits[--len];
    return out;
}

bool IsCell(int n) {
    return n >= 1 && n <= 100;
}

} // namespace

void Game::SetTaunts() {
    Taunts[1] = "Cepat, keburu telat dapat tiket neraka !";
    Taunts[2] = "Orang lemot, siapa suka ? NAJIZZ !!";
    Taunts[3] = "Kalo bingung, cari asma 4 malaikat kubro";
    Taunts[4] = "Ente mabok ? Baca kitab Ajaibul Mahlukot";
    Taunts[5] = "Gosok tuh otak pake minyak mani gajah";
    Taunts[6] = "More gamez, www.example.org";
    Taunts[7] = "More fun, www.example.net";
    Taunts[8] = "Bogor tegar beriman, orang bego disayang Tuhan";
    Taunts[9] = "Ada gula ada semut, ada yang bego pasti ada kamu";
    Taunts[10] = "You win, although you still stupid";
}

void Game::SetLevels() {
    for (int k = 1; k <= BuiltInLevelCount; ++k)
        Levels[k] = BuiltInMaps[k - 1].level;
}

void Game::BuildBoard(int16_t LevelNo) {
    static const std::string none;
    const std::string& s = (LevelNo >= 1 && LevelNo <= FileLevel) ? Levels[LevelNo] : none;

    TargetCount = 0;
    int pieces = 0;
    int players = 0;
    for (int n = 1; n <= 100; ++n) {
        if (s.size() < static_cast<size_t>(n)) {
            MapValid = false;
            return;
        }
        const char ch = s[n - 1];
        if (ch < '0' || ch > '5' || (ch == '3' && TargetCount >= 16)) {
            MapValid = false;
            return;
        }
        Board[n] = static_cast<int16_t>(ch - '0');
        host_.DrawCell(static_cast<int16_t>(n), Board[n]);
        switch (Board[n]) {
        case Piece:
            ++pieces;
            break;
        case Player:
            PlayerPos = static_cast<int16_t>(n);
            ++players;
            break;
        case Target:
            ++TargetCount;
            Targets[TargetCount] = static_cast<int16_t>(n);
            break;
        default:
            break;
        }
        MapLayer[n] = Board[n];
    }
    MapValid = players == 1 && s.size() == 100 && TargetCount <= 15 && TargetCount >= 1 &&
               pieces == TargetCount;
}

void Game::StartLevel() {
    for (int n = 1; n <= 100; ++n)
        Board[n] = Floor;
    BuildBoard(Level);
    if (!MapValid) {
        host_.MessageBox("The map is broken like your face, please choose another map !!!",
                         "Ooi Tuyul dan Mbak wirah..", MsgIcon::Critical, MsgButtons::Ok);
        // A running game goes on, on the new board: its keys must reach the player again,
        // not the map list where the map file was chosen.
        if (!GameOver) {
            host_.FocusText1();
        }
        return;
    }
    MoveCount = 0;
    GameOver = false;
    Hours = 0;
    Minutes = 0;
    Seconds = 0;
    host_.SetTimerEnabled(GameTimer::Timer1, true);
    host_.SetTimerEnabled(GameTimer::Timer2, true);
    host_.FocusText1();
}

int Game::RingPos(int index) const {
    const int pos = historyStart_ + index - 1;
    return pos >= UndoSlots ? pos - UndoSlots : pos;
}

std::string Game::UndoHistory(int index) const {
    const UndoRecord& r = history_[RingPos(index)];
    if (r.playerTo == 0)
        return {};
    // Each number with its sign place, then the text without its first blank.
    char buffer[32];
    char* end = PutNumber(buffer, r.playerTo);
    *end++ = '-';
    end = PutNumber(end, r.playerFrom);
    if (r.thingTo != 0) {
        *end++ = ',';
        end = PutNumber(end, r.thingTo);
        *end++ = '-';
        end = PutNumber(end, r.thingFrom);
    }
    return std::string(buffer + 1, end);
}

void Game::RecordMove(UndoRecord record) {
    if (MoveCount >= UndoSlots) {
        // Every slot is in force: the oldest move gives way, and its slot becomes the last.
        historyStart_ = RingPos(2);
        MoveCount = UndoSlots;
    } else {
        ++MoveCount;
    }
    history_[RingPos(MoveCount)] = record;
}

void Game::Form_KeyDown(int16_t KeyCode, int16_t Shift) {
    (void)Shift; // a move with Shift, Ctrl or Alt held is the same move
    if (GameOver)
        return;
    StepSound = StepSound >= LastStepSound ? FirstStepSound : StepSound + 1;

    const int16_t d = Offset(KeyCode);
    if (d == 0)
        return;
    const int16_t p = PlayerPos;
    if (!IsCell(p) || OnEdge(p, d))
        return;
    const int16_t front = static_cast<int16_t>(p + d);
    const int16_t c = Board[front];

    if (IsThing(c)) {
        if (OnEdge(front, d))
            return;
        const int16_t beyond = static_cast<int16_t>(front + d);
        const int16_t b = Board[beyond];
        // Another thing stops the push; so does a second player, which only a broken map
        // that was played on can leave on the board.
        if (IsThing(b) || b == Player)
            return;
        if (host_.SoundOn())
            host_.PlaySound(StepSound);
        Board[p] = Floor;
        Board[beyond] = Landed(c, b);
        Board[front] = Player;
        RecordMove({static_cast<int8_t>(front), static_cast<int8_t>(p), static_cast<int8_t>(beyond),
                    static_cast<int8_t>(front)});
        host_.DrawCell(p, Board[p]);
        host_.DrawCell(front, Board[front]);
        host_.DrawCell(beyond, Board[beyond]);
        if (MapLayer[p] == Target) {
            Board[p] = Target;
            host_.DrawCell(p, MapLayer[p]);
        }
        PlayerPos = front;
        CheckWin();
        return;
    }
    if (c != Floor && c != Target)
        return;
    RecordMove({static_cast<int8_t>(front), static_cast<int8_t>(p), 0, 0});
    if (host_.SoundOn())
        host_.PlaySound(StepSound);
    Board[front] = Player;
    Board[p] = Floor;
    host_.DrawCell(p, Board[p]);
    host_.DrawCell(front, Board[front]);
    if (MapLayer[p] == Target) {
        Board[p] = Target;
        host_.DrawCell(p, MapLayer[p]);
    }
    PlayerPos = front;
}

void Game::UndoPart(int16_t newCell, int16_t oldCell, bool push) {
    if (push && (Board[newCell] == Piece || Board[newCell] == PieceOnTarget))
        Board[oldCell] = MapLayer[oldCell] == Target ? PieceOnTarget : Piece;
    else
        Board[oldCell] = Board[newCell];
    if (Board[oldCell] == Player)
        PlayerPos = oldCell;
    Board[newCell] = MapLayer[newCell] == Target ? Target : Floor;
    host_.DrawCell(newCell, Board[newCell]);
    host_.DrawCell(oldCell, Board[oldCell]);
}

void Game::UndoMove() {
    if (GameOver) {
        host_.MessageBox("I wish I could undo you become swampting", "Hello jelangkung jamban..",
                         MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    if (MoveCount < 1) {
        host_.MessageBox("Only stupid and ugly people can undo !!", "This is first step..",
                         MsgIcon::Critical, MsgButtons::Ok);
        return;
    }
    const UndoRecord& r = history_[RingPos(std::min<int>(MoveCount, UndoSlots))];
    // A slot that no move has written (only a MoveCount set from outside reaches one) puts
    // nothing back.
    if (r.playerTo != 0) {
        const bool push = r.thingTo != 0;
        // The player goes back first: it frees the cell that a pushed thing returns to.
        UndoPart(r.playerTo, r.playerFrom, push);
        if (push)
            UndoPart(r.thingTo, r.thingFrom, true);
    }
    if (host_.SoundOn())
        host_.PlaySound(StepSound);
    --MoveCount;
}

void Game::CheckWin() {
    for (int i = 1; i <= TargetCount && i <= 16; ++i) {
        if (Board[Targets[i]] != PieceOnTarget)
            return;
    }
    host_.SetTimerEnabled(GameTimer::Timer1, false);
    host_.SetTimerEnabled(GameTimer::Timer2, false);
    host_.SetCaption(GameLabel::commentlbl, Taunts[10]);
    const int16_t total = FinishedTotal();
    GameOver = true;
    host_.GameWon(total);
}

int16_t Game::FinishedTotal() const {
    const int64_t seconds = int64_t(Hours) * 3600 + int64_t(Minutes) * 60 + int64_t(Seconds);
    return static_cast<int16_t>(
        std::clamp<int64_t>(seconds, 0, std::numeric_limits<int16_t>::max()));
}

void Game::Timer1_Timer() {
    ++Seconds;
    if (Seconds >= 60) {
        ++Minutes;
        Seconds -= 60;
    }
    if (Minutes >= 60) {
        ++Hours;
        Minutes -= 60;
    }
    host_.SetCaption(GameLabel::timelbl, ClockText(Hours, Minutes, Seconds));
}

void Game::Timer2_Timer() {
    if (GameOver)
        return;
    const uint64_t seed = tauntSeeds_();
    tauntRandom_.seed(static_cast<std::mt19937::result_type>(seed ^ (seed >> 32)));
    // r = draw / 2^32 lies in [0, 1), so n = floor(9 r) + 1 lies in 1..9.
    const double r = static_cast<double>(tauntRandom_()) / 4294967296.0;
    const int n = static_cast<int>(9.0 * r) + 1;
    host_.SetCaption(GameLabel::commentlbl, Taunts[n]);
}

uint64_t Game::ClockSeed() {
    return static_cast<uint64_t>(
        std::chrono::high_resolution_clock::now().time_since_epoch().count());
}

std::string Game::ClockText(int32_t hours, int32_t minutes, int32_t seconds) {
    auto part = [](int32_t v) {
        std::string text = std::to_string(v);
        return v >= 0 && v < 10 ? "0" + text : text;
    };
    return part(hours) + ":" + part(minutes) + ":" + part(seconds);
}

} // namespace zobrak
