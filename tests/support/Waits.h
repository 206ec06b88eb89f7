#ifndef PM_TEST_WAITS_H
#define PM_TEST_WAITS_H

// How long a test waits for an event before it gives up, in one place for every test.
//
// A wait ends as soon as its event comes; the limit is only how long a test that will fail goes
// on waiting. Qt Test's own default (5 s) is too short for a window's first frame, a tool tip or a
// child process on a loaded 2-core runner, where the same steps were seen to take over 5 s. Every
// test program includes this header first (the build adds it to each test's compile), so the
// QTRY_ macros below and the helpers replace Qt Test's defaults; a test names no number of its
// own.

#include <QTest>

#include <utility>

namespace pm::test {

// One minute: twelve times Qt Test's default.
inline constexpr int waitLimitMs = 60000;

// Spins the event loop until `condition` holds; false when the limit passed first.
template <typename Condition>
[[nodiscard]] bool waitFor(Condition &&condition)
{
    return QTest::qWaitFor(std::forward<Condition>(condition), waitLimitMs);
}

#ifdef QT_GUI_LIB
// A window's first frame, or its taking the focus.
[[nodiscard]] inline bool waitForExposed(QWindow *window)
{
    return QTest::qWaitForWindowExposed(window, waitLimitMs);
}

[[nodiscard]] inline bool waitForActive(QWindow *window)
{
    return QTest::qWaitForWindowActive(window, waitLimitMs);
}
#endif

} // namespace pm::test

#undef QTRY_VERIFY
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, pm::test::waitLimitMs)
#undef QTRY_VERIFY2
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, pm::test::waitLimitMs)
#undef QTRY_COMPARE
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, pm::test::waitLimitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, pm::test::waitLimitMs)

#endif // PM_TEST_WAITS_H
