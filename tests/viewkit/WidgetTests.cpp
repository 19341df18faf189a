/*
 * Exercises the kit's undo, text, mouse, window, progress, rating, button and tab widgets through
 * real key and mouse events on the running application. A typical test makes a State, hands its
 * binding to a widget, puts the widget in a shown window and then checks both directions: input
 * must reach the state, and a write to the state must reach the widget. State also counts its
 * writes, which shows repeated or missing ones that the value alone would hide. Animations are
 * moved by setting their time, so no test waits for one to play.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QTest>
#include <QToolButton>
#include <QUndoStack>
#include <QVariantAnimation>

#include "viewkit/controls/ProgressBarView.hpp"
#include "viewkit/controls/RatingView.hpp"
#include "viewkit/navigation/TabBarView.hpp"
#include "viewkit/style/Styles.hpp"
#include "viewkit/text/MacEditorTextView.hpp"
#include "viewkit/text/ScrollTextView.hpp"
#include "viewkit/text/SearchTextField.hpp"
#include "viewkit/windows/EventAccessor.hpp"
#include "viewkit/windows/UndoProvider.hpp"
#include "viewkit/windows/WindowAccessor.hpp"

using namespace ViewKit;

namespace {

// A shown top-level window holding `child`.
std::unique_ptr<QWidget> host(QWidget* child, QSize size = {300, 120}) {
    // The window becomes the child's parent and so deletes it; callers keep the returned pointer
    // for as long as they use the child. Reparenting hides a widget, so it is done before show(),
    // which then shows the child along with the window. The child gets a fixed geometry because
    // there is no layout.
    auto window = std::make_unique<QWidget>();
    window->resize(size);
    child->setParent(window.get());
    child->setGeometry(QRect(QPoint(0, 0), size));
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

QUndoStack* stackOf(QWidget* w) { return undoStack(w); }

// Runs an object's running animations to their end, as their timers would.
void finishAnimation(QObject* owner) {
    // The search is recursive, so animations of nested children are found as well. Setting the
    // time to the full duration applies the end value at once; those not running are left alone,
    // so a finished one is not applied again.
    for (auto* animation : owner->findChildren<QVariantAnimation*>())
        if (animation->state() == QAbstractAnimation::Running) animation->setCurrentTime(animation->duration());
}

} // namespace

TEST(UndoProvider, OneNamedStepPerWrite) {
    auto value = State<QString>::make("first");
    QLineEdit* edit = nullptr;
    // The builder receives the provider's own binding, not the state's, so that what the editor
    // writes passes through the provider and can be registered as a step. The field is kept in
    // edit to type into it later.
    auto* provider = new UndoProvider<QString>(value->binding(), QString("Identifier"), [&](Binding<QString> b) {
        edit = new QLineEdit(b.get());
        QObject::connect(edit, &QLineEdit::textEdited, [b](const QString& t) { b.set(t); });
        return edit;
    });
    auto window = host(provider);
    QUndoStack* stack = stackOf(provider);

    edit->selectAll();
    QTest::keyClicks(edit, "abc"); // three keystrokes, three steps
    EXPECT_EQ(value->value(), "abc");
    ASSERT_EQ(stack->count(), 3);
    EXPECT_EQ(stack->undoText(), "Identifier");
    // The steps hold "a", "ab" and "abc", so one undo gives "ab" and three give back "first". The
    // redo then replays the oldest step only, "a".
    stack->undo();
    EXPECT_EQ(value->value(), "ab");
    stack->undo();
    stack->undo();
    EXPECT_EQ(value->value(), "first");
    stack->redo();
    EXPECT_EQ(value->value(), "a");
    stack->undo();
    EXPECT_EQ(value->value(), "first");

    // The same value again is still a step.
    const int before = stack->index();
    // The signal is emitted by hand because typing could not produce an unchanged text. The index
    // is compared rather than the count: a push at index 0 drops the three undone steps, so the
    // count would fall from 3 to 1 while the index rises from 0 to 1.
    emit edit->textEdited("first");
    EXPECT_EQ(value->value(), "first");
    EXPECT_EQ(stack->index(), before + 1);
}

TEST(UndoProvider, UnshownControlOrGoneOwnerWritesNoStep) {
    auto value = State<int>::make(1);
    Binding<int> handed;
    auto* provider = new UndoProvider<int>(value->binding(), QString("Gain"), [&](Binding<int> b) {
        handed = b;
        return new QWidget;
    });
    // The provider has no parent window here, so there is no window whose stack could take the
    // step. The value must still get through.
    handed.set(2); // not shown yet: written, not registered
    EXPECT_EQ(value->value(), 2);
    auto window = host(provider);
    // The stack is fetched while the provider is alive, since the lookup goes through the widget;
    // the pointer is used again after the provider is deleted.
    QUndoStack* stack = stackOf(provider);
    EXPECT_EQ(stack->count(), 0);
    handed.set(3);
    ASSERT_EQ(stack->count(), 1);
    delete provider; // the editor closes; its step stays on the window's stack
    // The step would restore 2, but its owner is gone, so both undo and redo leave 3 in place.
    // Running them also shows that the step does not reach into the deleted provider.
    stack->undo();
    EXPECT_EQ(value->value(), 3);
    stack->redo();
    EXPECT_EQ(value->value(), 3);
}

TEST(SearchTextField, FollowsAndClearsTheCallersText) {
    auto query = State<QString>::make("");
    auto* field = new SearchTextField(query->binding());
    auto window = host(field, {200, 24});
    EXPECT_EQ(field->textField()->placeholderText(), "Search...");
    EXPECT_FALSE(field->clearButton()->isVisible());
    QTest::keyClicks(field->textField(), "T");
    EXPECT_EQ(query->value(), "T");
    EXPECT_TRUE(field->clearButton()->isVisible());
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(query->value(), "");
    EXPECT_FALSE(field->clearButton()->isVisible());
    // A write from outside must update both the text and the clear button, just as typing does.
    query->set("Ruma");
    EXPECT_EQ(field->textField()->text(), "Ruma");
    EXPECT_TRUE(field->clearButton()->isVisible());
    EXPECT_EQ(SearchTextField(query->binding(), QString("Filter")).textField()->placeholderText(), "Filter");
}

TEST(SearchTextField, OutlineWhileEditing) {
    auto query = State<QString>::make("");
    auto* field = new SearchTextField(query->binding());
    auto* other = new QLineEdit;
    auto window = host(field, {200, 24});
    other->setParent(window.get());
    other->setGeometry(0, 40, 50, 20);
    other->show();
    QApplication::setActiveWindow(window.get());
    // Samples one pixel in the second row from the top, halfway along the 200-pixel field, where
    // the outline runs. The field is grabbed anew on each call, so the colour reflects the focus
    // at that moment.
    const auto outlineAt = [&] { return field->grab().toImage().pixelColor(100, 1).rgba(); };
    // Focus starts on the other field so that the resting colour is surely taken without editing.
    // The final comparison then shows that the outline goes away again and does not merely change.
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_FALSE(field->isFocused());
    const QRgb resting = outlineAt();
    field->textField()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->isFocused(); }));
    const QRgb editing = outlineAt();
    EXPECT_NE(editing, resting);
    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !field->isFocused(); }));
    EXPECT_EQ(outlineAt(), resting);
}

TEST(EventAccessor, PressesAlwaysMovementOnlyWhileTracking) {
    auto plot = std::make_unique<QWidget>();
    plot->resize(200, 100);
    auto event = std::make_shared<EventAccessor::Event>();
    auto tracking = State<bool>::make(false);
    std::vector<QPointF> downs;
    int rightUps = 0;
    // Only the first and last callbacks are given, for the left press and the right release. The
    // empty ones show that an event is recorded in the shared Event even when nobody listens for
    // it.
    auto* accessor = new EventAccessor(event, tracking->binding(),
                                       {[&](const MouseEvent& e) { downs.push_back(e.position); }, {}, {},
                                        [&](const MouseEvent&) { ++rightUps; }},
                                       plot.get());
    plot->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(plot.get()));
    EXPECT_EQ(accessor->geometry(), plot->rect());
    EXPECT_EQ(event->frame, QRect(0, 0, 200, 100));
    EXPECT_EQ(event->view, accessor);

    QTest::mousePress(accessor, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseRelease(accessor, Qt::LeftButton, {}, QPoint(10, 20));
    QTest::mouseClick(accessor, Qt::RightButton, {}, QPoint(30, 40));
    // The right click must not count as a left press, so a single position is expected after both
    // buttons were used.
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], QPointF(10, 20)); // y down, from the top left
    EXPECT_EQ(rightUps, 1);
    ASSERT_TRUE(event->mouseUp && event->rightMouseDown);
    EXPECT_EQ(event->rightMouseDown->position, QPointF(30, 40));

    QTest::mouseMove(accessor, QPoint(50, 50));
    // Without tracking, the move to (50, 50) leaves no record. The later move goes to a different
    // point, so the position found there can only come from the tracked one.
    EXPECT_FALSE(event->mouseMoved);
    tracking->set(true);
    EXPECT_TRUE(accessor->hasMouseTracking());
    QTest::mouseMove(accessor, QPoint(60, 70));
    ASSERT_TRUE(event->mouseMoved);
    EXPECT_EQ(event->mouseMoved->position, QPointF(60, 70));

    // The accessor has to follow its parent's size and publish the new frame in the Event; the
    // wait allows for the resize being delivered later.
    plot->resize(300, 150);
    EXPECT_TRUE(QTest::qWaitFor([&] { return event->frame == QRect(0, 0, 300, 150); }));
}

TEST(Accessors, WindowAccessorFollowsReparenting) {
    auto bound = State<QPointer<QWidget>>::make(nullptr);
    std::vector<QWidget*> writes;
    // This binding logs each write before passing it on. The final value would not reveal the null
    // between the two windows, but the list keeps it and its order.
    Binding<QPointer<QWidget>> recording(
        [&] { return bound->value(); },
        [&](const QPointer<QWidget>& w) { writes.push_back(w.data()); bound->set(w); });
    QWidget first, second;
    auto* panel = new QWidget(&first);
    auto* accessor = new WindowAccessor(recording, panel);
    (void)accessor;
    EXPECT_EQ(writes, (std::vector<QWidget*>{&first}));
    // Moving the panel changes the accessor's window without touching the accessor itself. The old
    // window is withdrawn first and the new one reported after it, so the binding passes through
    // null.
    panel->setParent(&second);
    EXPECT_EQ(writes, (std::vector<QWidget*>{&first, nullptr, &second}));
    // Another window bound meanwhile stays when the accessor goes.
    QWidget third;
    bound->set(QPointer<QWidget>(&third));
    delete panel;
    EXPECT_EQ(bound->value().data(), &third);
}

TEST(Accessors, ViewAccessorReportsOnceLater) {
    auto bound = State<QPointer<QWidget>>::make(nullptr);
    QWidget window;
    auto* accessor = new NSViewAccessor(bound->binding(), &window);
    // The report is queued rather than made in the constructor, so the binding stays null until
    // events are processed. Running them must yield exactly one write.
    EXPECT_EQ(bound->value().data(), nullptr);
    QApplication::processEvents();
    EXPECT_EQ(bound->value().data(), accessor);
    EXPECT_EQ(bound->writes(), 1);

    auto other = State<QPointer<QWidget>>::make(nullptr);
    delete new NSViewAccessor(other->binding(), &window); // gone before the report
    QApplication::processEvents();
    EXPECT_EQ(other->writes(), 0);
    // QPointer turns null by itself when its widget dies, so this holds whether or not the
    // accessor also writes on its way out.
    delete accessor;
    EXPECT_EQ(bound->value().data(), nullptr);
}

TEST(MacEditorTextView, CommitsOnFocusOutNotOnReturn) {
    auto text = State<QString>::make("line");
    int commits = 0;
    int began = 0;
    std::vector<QString> changes;
    MacEditorTextView::Options options;
    options.onCommit = [&] { ++commits; };
    options.onEditingChanged = [&] { ++began; };
    options.onTextChange = [&](const QString& t) { changes.push_back(t); };
    auto* editor = new MacEditorTextView(text->binding(), options);
    auto* other = new QLineEdit;
    auto window = host(editor);
    other->setParent(window.get());
    other->show();
    QApplication::setActiveWindow(window.get());
    editor->textView()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return began == 1; }));
    // The cursor has to be at the end before typing: with "line" already there, Return and "x"
    // then give "line\nx" instead of splitting or prefixing the line.
    editor->textView()->moveCursor(QTextCursor::End);
    QTest::keyClick(editor->textView(), Qt::Key_Return);
    QTest::keyClicks(editor->textView(), "x");
    EXPECT_EQ(commits, 0);
    EXPECT_EQ(text->value(), "line\nx");
    EXPECT_EQ(changes.back(), "line\nx");
    // Moving the focus away is what commits. The count of began stays at 1, so typing and leaving
    // the editor do not report another start of editing.
    other->setFocus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return commits == 1; }));
    EXPECT_EQ(began, 1);

    // Repaints leave the text and its undo history alone; an owner's change replaces it.
    editor->grab();
    editor->repaint();
    EXPECT_TRUE(editor->textView()->document()->isUndoAvailable());
    // A write by the owner differs from the editor's own text and so has to replace it, unlike the
    // write-backs caused by typing, which must not disturb the document.
    text->set("new");
    EXPECT_EQ(editor->textView()->toPlainText(), "new");
}

TEST(ScrollTextView, AppendsOnEveryWriteAndResets) {
    auto text = State<QString>::make("start");
    auto reset = State<bool>::make(false);
    auto* log = new ScrollTextView(text->binding(), reset->binding(), false, true, false);
    auto window = host(log);
    EXPECT_EQ(log->content(), "\nstart");
    // Both writes of "a" must show up, so appending depends on the write and not on a change of
    // value. The repaint and grab that follow must add nothing, which rules out appending while
    // drawing.
    text->set("a");
    text->set("a");
    log->repaint();
    log->grab();
    EXPECT_EQ(log->content(), "\nstart\na\na");
    // The reset flag works as a one-shot request: setting it empties the log, and the view puts
    // the flag back to false so that it can be raised again.
    reset->set(true);
    EXPECT_EQ(log->content(), "");
    EXPECT_FALSE(reset->value());
    // Read-only: typing is refused and nothing is written back.
    const int writes = text->writes();
    QTest::keyClicks(log->textView(), "typed");
    EXPECT_EQ(text->writes(), writes);
}

TEST(ProgressBarView, ClampsTheFraction) {
    const QColor bar(0, 0, 255);
    const QColor track(255, 255, 255);
    // Values outside 0 to 1 are clamped: -0.5 becomes 0 and leaves track colour at all three
    // sample points, while 1.7 becomes 1 and fills them with the bar colour.
    for (const auto& [value, expected] : std::vector<std::pair<double, QColor>>{{-0.5, track}, {1.7, bar}}) {
        auto fraction = State<double>::make(value);
        ProgressBarView view(fraction->binding(), bar, track, false);
        view.resize(100, 10);
        const QImage image = view.grab().toImage();
        for (int x : {10, 50, 90}) EXPECT_EQ(image.pixelColor(x, 5), expected) << value << " at " << x;
    }
    auto half = State<double>::make(0.5);
    ProgressBarView view(half->binding(), bar, track, false);
    view.resize(100, 30);
    const QImage image = view.grab().toImage();
    // At 0.5 the bar ends at x = 50 of 100, so 25 lies on the bar and 75 on the track. The samples
    // are at mid height, away from the rounded corners.
    EXPECT_EQ(image.pixelColor(25, 15), bar);
    EXPECT_EQ(image.pixelColor(75, 15), track);
    EXPECT_NE(image.pixelColor(0, 0), bar); // rounded corner, radius 8
    EXPECT_EQ(image.pixelColor(8, 0), bar);
    half->set(0.25);
    EXPECT_EQ(view.shownFraction(), 0.25); // no animation: jumps

    ProgressBarView animated(half->binding(), bar);
    EXPECT_TRUE(animated.animate());
    // The start is read from the view rather than assumed. With the 0.25 set above, the value half
    // way to 1.0 is (0.25 + 1.0) / 2 = 0.625.
    const double start = animated.shownFraction();
    half->set(1.0);
    EXPECT_LT(animated.shownFraction(), 1.0);
    auto* animation = animated.findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 350);
    animation->setCurrentTime(175); // linear: half way
    EXPECT_DOUBLE_EQ(animated.shownFraction(), (start + 1.0) / 2);
    finishAnimation(&animated);
    EXPECT_EQ(animated.shownFraction(), 1.0);
}

TEST(RatingView, ClickWritesTheLevelAndValuesClamp) {
    auto rating = State<int64_t>::make(2);
    auto* view = new RatingView(rating->binding());
    auto window = host(view, {100, 20});
    // x = 70 lies in the fourth fifth of the 100-pixel width, between 60 and 80, hence level 4.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(70, 10));
    EXPECT_EQ(rating->value(), 4);
    // 2^40 does not fit in 32 bits. A plain narrowing would keep the low bits, which are all zero,
    // and show a rating of 0; clamping keeps the sign and the largest magnitude instead.
    rating->set(int64_t(1) << 40);
    EXPECT_EQ(view->indicatorValue(), INT32_MAX);
    rating->set(-(int64_t(1) << 40));
    EXPECT_EQ(view->indicatorValue(), INT32_MIN);
    view->grab(); // draws no star for a negative rating, without fault
}

TEST(PrimaryButton, FixedFaceGreyWhenDisabledYetClickable) {
    PrimaryButton::Style style = okButtonStyle();
    // This flag changes the colour only; the widget itself stays enabled, which is why the click
    // below is still counted.
    style.disabled = true;
    auto* button = new PrimaryButton("OK", style);
    auto window = host(button, {78, 22});
    // Pressed, the 70 by 20 face grows by 1.1 to 77 by 22, which just fits the 78 by 22 widget.
    // Margins smaller than 4 and 1 would cut it off.
    EXPECT_EQ(button->faceRect(), QRect(4, 1, 70, 20)); // room around it for the pressed face
    const QImage image = button->grab().toImage();
    EXPECT_EQ(image.pixelColor(9, 11), QColor(Qt::gray));
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(39, 11));
    finishAnimation(button);
    EXPECT_DOUBLE_EQ(button->scale(), 1.1);
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(39, 11));
    EXPECT_EQ(clicks, 1);
    finishAnimation(button);
    EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    button->setDisabledLook(false);
    EXPECT_EQ(button->grab().toImage().pixelColor(9, 11), QColor(40, 205, 65));
    // Only the face takes clicks.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(1, 11));
    EXPECT_EQ(clicks, 1);
}

TEST(PrimaryButton, PressedFaceGrowsVisiblyAndShrinksBackOverAFifthOfASecond) {
    auto* button = new PrimaryButton("OK", okButtonStyle());
    auto window = host(button, {78, 22});
    const QColor green(40, 205, 65);
    const QRect face = button->faceRect();
    // Just outside the resting face, left and right of its middle.
    const QPoint left(face.left() - 2, face.center().y());
    const QPoint right(face.right() + 2, face.center().y());
    const auto greenAt = [&](const QImage& image, QPoint at) { return image.pixelColor(at) == green; };
    QImage image = button->grab().toImage();
    EXPECT_FALSE(greenAt(image, left));
    EXPECT_FALSE(greenAt(image, right));

    QTest::mousePress(button, Qt::LeftButton, {}, face.center());
    auto* animation = button->findChild<QVariantAnimation*>();
    ASSERT_TRUE(animation);
    EXPECT_EQ(animation->duration(), 200);
    EXPECT_EQ(animation->easingCurve().type(), QEasingCurve::OutCubic);
    // OutCubic at half time has covered 1 - 0.5^3 = 0.875 of the way, so the scale is about
    // 1.0875, between the two bounds. A linear curve would give 1.05 and fail the first one.
    animation->setCurrentTime(100);
    EXPECT_GT(button->scale(), 1.05); // ease-out: more than half way at half time
    EXPECT_LT(button->scale(), 1.1);
    animation->setCurrentTime(200);
    EXPECT_DOUBLE_EQ(button->scale(), 1.1);
    image = button->grab().toImage();
    EXPECT_TRUE(greenAt(image, left));
    EXPECT_TRUE(greenAt(image, right));

    QTest::mouseRelease(button, Qt::LeftButton, {}, face.center());
    finishAnimation(button);
    EXPECT_DOUBLE_EQ(button->scale(), 1.0);
    image = button->grab().toImage();
    EXPECT_FALSE(greenAt(image, left));
}

TEST(TabBarView, SelectsByClickAndShowsNothingOutOfRange) {
    auto selection = State<int>::make(0);
    auto* a = new QWidget;
    auto* b = new QWidget;
    auto* tabs = new TabBarView(selection->binding(), TabBarPosition::bottom, 50,
                                {{"Plot", "gear", a}, {"Table", "doc", b}});
    auto window = host(tabs, {300, 200});
    EXPECT_EQ(tabs->currentContent(), a);
    EXPECT_GT(tabs->bar()->y(), 100); // under the content
    QTest::mouseClick(tabs->tabItem(1), Qt::LeftButton);
    EXPECT_EQ(selection->value(), 1);
    EXPECT_EQ(tabs->currentContent(), b);
    // Clicking the tab that is already selected still writes, so the count reaches 2 although the
    // value stays 1.
    QTest::mouseClick(tabs->tabItem(1), Qt::LeftButton);
    EXPECT_EQ(selection->writes(), 2);
    // Both an index past the end and a negative one leave no content instead of picking the
    // nearest tab. The grab at the end draws the bar in that state.
    selection->set(7);
    EXPECT_EQ(tabs->currentContent(), nullptr);
    selection->set(-1);
    EXPECT_EQ(tabs->currentContent(), nullptr);
    tabs->grab();
}

TEST(TabBarView, ItemsFitTheirIconInTheBarAndTintTheSelectedOne) {
    auto selection = State<int>::make(1);
    auto* tabs = new TabBarView(selection->binding(), TabBarPosition::top, 50,
                                {{"Plot", "gear", new QWidget}, {"Table", "doc", new QWidget}});
    auto window = host(tabs, {300, 200});
    const QColor accent = tabs->palette().color(QPalette::Highlight);
    // In a grey, blue and red are nearly equal, so a difference above 60 marks accent pixels. If
    // the palette's accent were not blue enough, the counts below would mean nothing, so the test
    // stops here.
    ASSERT_GT(accent.blue() - accent.red(), 60); // a blue accent tells the tint apart from grey
    const auto iconOf = [&](int index) -> QLabel* {
        // An item has more than one label; the icon is the one that carries a pixmap.
        for (QLabel* label : tabs->tabItem(index)->findChildren<QLabel*>())
            if (!label->pixmap().isNull()) return label;
        return nullptr;
    };
    const auto render = [&] { return tabs->grab().toImage(); };
    // Pixels of the icon in the accent colour, and pixels of ink at all.
    const auto count = [&](const QImage& image, int index) {
        QLabel* icon = iconOf(index);
        // The frame is mapped into the tab view's coordinates because that is what the grabbed
        // image uses. This needs one image pixel per widget pixel, which the test main arranges
        // through its scaling settings.
        const QRect frame(icon->mapTo(tabs, QPoint(0, 0)), icon->size());
        // The icon's top left pixel serves as the background, so the glyph must not reach that
        // corner. Comparing with it works whatever colour the item has behind its icon.
        const QColor background = image.pixelColor(frame.topLeft());
        int accented = 0, ink = 0;
        for (int y = frame.top(); y <= frame.bottom(); ++y)
            for (int x = frame.left(); x <= frame.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c != background) ++ink;
                if (c.blue() - c.red() > 60) ++accented;
            }
        return std::make_pair(accented, ink);
    };
    for (int index : {0, 1}) {
        QLabel* icon = iconOf(index);
        ASSERT_TRUE(icon) << index;
        EXPECT_EQ(icon->size(), QSize(20, 20)) << index;
        const QRect inBar(icon->mapTo(tabs->bar(), QPoint(0, 0)), icon->size());
        EXPECT_TRUE(tabs->bar()->rect().contains(inBar)) << index;
    }
    QImage image = render();
    EXPECT_GT(count(image, 1).first, 20);  // selected: accent
    EXPECT_EQ(count(image, 0).first, 0);   // the other: secondary grey
    EXPECT_GT(count(image, 0).second, 20);
    // Selecting the other tab must move the tint, not just add it: the first icon gains accent
    // pixels and the second one loses all of them.
    QTest::mouseClick(tabs->tabItem(0), Qt::LeftButton);
    image = render();
    EXPECT_GT(count(image, 0).first, 20);
    EXPECT_EQ(count(image, 1).first, 0);
}

TEST(Styles, ButtonLabelsAndBackgrounds) {
    // The buttons are made without a parent, so the test has to own and delete them.
    std::unique_ptr<QPushButton> ok(buttonLabel("OK"));
    std::unique_ptr<QPushButton> cancel(cancelButtonLabel());
    EXPECT_EQ(ok->minimumWidth(), 56);
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_EQ(cancel->minimumWidth(), 56);
    EXPECT_TRUE(windowBackground().isValid());
    EXPECT_EQ(controlBackgroundColor(), controlBackground());
}
