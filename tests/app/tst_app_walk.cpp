// The app walked as a rider (walk/WalkTest.h): pedalmoor itself runs once for each run of the
// table in walk/WalkPlaces.cpp, driven from inside by the walk plugin (the rider's hands,
// walk/Walker.cpp). A run visits its places in turn; at each it presses every enabled button and
// menu item (dialogs opened and cancelled), opens every choice box and chooses another of its
// entries, rests the mouse on every kind of item with a tool tip until the tip shows; after the
// last place it quits. A returning rider's runs start on the library of
// tests/library/fixtures/library-good.json.

#include "walk/WalkTest.h"

#include <QTest>

class TestAppWalk : public pm::walk::WalkTest
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(TestAppWalk)
#include "tst_app_walk.moc"
