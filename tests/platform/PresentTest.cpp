#include <gtest/gtest.h>

#include <string>

#include "gfx/Graphics.h"
#include "platform/Present.h"
#include "platform/headless/HeadlessRun.h"

namespace {

std::string Text(const TRect& r)
{
    return std::to_string(r.Left) + "," + std::to_string(r.Top) + "-" + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom);
}

std::string Text(const TPresentPlan& plan)
{
    std::string text = plan.Whole ? "whole" : "";
    for (int i = 0; i < plan.Count; ++i) {
        if (!text.empty())
            text += ' ';
        text += Text(plan.Rects[i]);
    }
    return text;
}

void Fill(TPixelBuffer& pixels, const TRect& r, TColor color)
{
    TCanvas canvas(&pixels);
    canvas.Brush()->SetColor(color);
    canvas.FillRect(r);
}

TEST(Presenter, SendsEverythingFirstThenTheChangedRectanglesOfVisibleWindows)
{
    TPixelBuffer pixels;
    pixels.Resize(100, 80);
    TPresenter presenter;
    const TPoint screen{100, 80};
    // Hidden: nothing is sent, and nothing is forgotten.
    EXPECT_FALSE(presenter.Pending(pixels, false));
    EXPECT_EQ(Text(presenter.Take(pixels, false, screen)), "");
    EXPECT_TRUE(presenter.Pending(pixels, true));
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "whole 0,0-100,80");
    EXPECT_FALSE(presenter.Pending(pixels, true));
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "");
    // Two changes far apart are two rectangles, not their bounding box.
    Fill(pixels, TRect{2, 3, 6, 7}, clWhite);
    Fill(pixels, TRect{60, 50, 70, 52}, clWhite);
    EXPECT_TRUE(presenter.Pending(pixels, true));
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "2,3-6,7 60,50-70,52");
    // Changes wait while the window is hidden.
    Fill(pixels, TRect{10, 10, 12, 12}, clBlack);
    EXPECT_EQ(Text(presenter.Take(pixels, false, screen)), "");
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "10,10-12,12");
    // An expose sends everything again, changes or not.
    Fill(pixels, TRect{0, 0, 1, 1}, clWhite);
    presenter.SendEverything();
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "whole 0,0-100,80");
    EXPECT_EQ(Text(presenter.Take(pixels, true, screen)), "");
}

// A watcher hears of exactly the plans that send something, as they are taken.
TEST(Presenter, AWatcherHearsOfEveryPlanThatSendsSomething)
{
    static std::string heard;
    heard.clear();
    PresentWatch = [](const TPresentPlan& plan) { heard += Text(plan) + ";"; };
    TPixelBuffer pixels;
    pixels.Resize(100, 80);
    TPresenter presenter;
    presenter.Take(pixels, false, {100, 80});
    presenter.Take(pixels, true, {100, 80});
    presenter.Take(pixels, true, {100, 80});
    Fill(pixels, TRect{2, 3, 6, 7}, clWhite);
    presenter.Take(pixels, true, {100, 80});
    PresentWatch = nullptr;
    EXPECT_EQ(heard, "whole 0,0-100,80;2,3-6,7;");
}

TEST(Presenter, ClipsToTheTargetAndDropsWhatFallsOutside)
{
    TPixelBuffer pixels;
    pixels.Resize(100, 80);
    TPresenter presenter;
    // A window smaller than its pixels (a resize on its way) and one larger.
    EXPECT_EQ(Text(presenter.Take(pixels, true, {50, 200})), "whole 0,0-50,80");
    Fill(pixels, TRect{40, 10, 60, 12}, clWhite);
    Fill(pixels, TRect{70, 60, 80, 70}, clWhite);
    EXPECT_EQ(Text(presenter.Take(pixels, true, {50, 200})), "40,10-50,12");
    // Nothing of the window shows: a whole send with no rectangle.
    presenter.SendEverything();
    EXPECT_EQ(Text(presenter.Take(pixels, true, {0, 0})), "whole");
}

TEST(Presenter, NeverSendsMoreThanItsCapacityAndCoversEveryChange)
{
    TPixelBuffer pixels;
    pixels.Resize(400, 4 * (MaxPresentRects + 8));
    TPresenter presenter;
    presenter.Take(pixels, true, {400, pixels.Height()});
    // Changes on every fourth row, alternately far left and far right: none can share.
    for (int i = 0; i < MaxPresentRects + 8; ++i)
        Fill(pixels, i % 2 ? TRect{390, 4 * i, 400, 4 * i + 1} : TRect{0, 4 * i, 10, 4 * i + 1},
             clWhite);
    const TPresentPlan plan = presenter.Take(pixels, true, {400, pixels.Height()});
    ASSERT_EQ(plan.Count, MaxPresentRects);
    for (int i = 0; i < MaxPresentRects + 8; ++i) {
        const TRect change = i % 2 ? TRect{390, 4 * i, 400, 4 * i + 1} : TRect{0, 4 * i, 10, 4 * i + 1};
        bool covered = false;
        for (int k = 0; k < plan.Count; ++k) {
            const TRect& r = plan.Rects[k];
            covered = covered || (r.Left <= change.Left && r.Top <= change.Top &&
                                  r.Right >= change.Right && r.Bottom >= change.Bottom);
        }
        EXPECT_TRUE(covered) << Text(change);
    }
}

// A form whose timer repaints two small squares far apart, as the program's spin does.
class TSquares : public TForm {
public:
    explicit TSquares(TComponent* owner) : TForm(owner, Resource(), this) {}
    void Tick(TObject*)
    {
        Canvas()->Brush()->SetColor(++Ticks % 2 ? clWhite : 0x808080);
        Canvas()->FillRect(TRect{2, 2, 6, 6});
        Canvas()->FillRect(TRect{40, 30, 44, 34});
    }
    int Ticks = 0;

private:
    static TFormResource<TSquares> Resource()
    {
        TFormResource<TSquares> r;
        r.Name = "Squares";
        r.BorderStyle = bsNone;
        r.Timer.Name = "Spin";
        r.Timer.Interval = 10;
        r.Timer.OnTimer = &TSquares::Tick;
        return r;
    }
};

TSquares* Squares = nullptr;

TEST(Presenter, TheHeadlessHostSendsWhatThePresenterDecides)
{
    Headless::ForgetPresents();
    THeadlessRun<TSquares> run(Squares, 64, 48);
    Headless::Tick();
    // The first turn after showing sends the whole window.
    EXPECT_EQ(Text(Headless::LastPresent()), "whole 0,0-64,48");
    Headless::Tick();
    EXPECT_EQ(Text(Headless::LastPresent()), "2,2-6,6 40,30-44,34");
    // The display shrinks; until the form follows, what is sent is clipped to it.
    Headless::SetScreenSize(42, 48);
    Headless::Tick();
    EXPECT_EQ(Text(Headless::LastPresent()), "2,2-6,6 40,30-42,34");
    Headless::ScreenChanged();
    Headless::Tick();
    EXPECT_EQ(Text(Headless::LastPresent()), "whole 0,0-42,48");
    EXPECT_EQ(run.Program().TimerTicks(), uint64_t(Squares->Ticks));
    EXPECT_EQ(Squares->Ticks, 4);
}

}  // namespace
