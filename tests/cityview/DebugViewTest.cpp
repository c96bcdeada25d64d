// Developer markers: numbered, replaced by their id, removed by it; every kind of marker makes one node.

#include "cityview/DebugView.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(DebugView, AnIdBelowOneTakesTheNextNumberAndAGivenIdReplacesItsMarker) {
    GlobalStateGuard globals;
    DebugView view(-1);
    const Color32 red(255, 0, 0, 255);
    const int a = view.SetSquare({0.0f, 0.0f}, 5.0f, red, 0);
    const int b = view.SetSquare({1.0f, 0.0f}, 5.0f, red, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(view.SetLine({0.0f, 0.0f}, {10.0f, 0.0f}, red, 7), 7);
    const FNode* first = view.Marker(7);
    EXPECT_EQ(view.SetCircle({3.0f, 3.0f}, 4.0f, red, 7), 7);
    EXPECT_NE(view.Marker(7), first) << "the second marker 7 replaced the first";
    EXPECT_EQ(view.MarkerCount(), 3);
    EXPECT_EQ(view.Marker(7)->GetPosition(), Vector2(3.0f, 3.0f));
    // Each kind adds one marker.
    view.SetRectangle({0.0f, 0.0f}, 4.0f, 2.0f, red, 0);
    view.SetRect(Rect(0.0f, 0.0f, 10.0f, 5.0f), red, 0);
    EXPECT_EQ(view.MarkerCount(), 5);
    view.RemoveMarker(7);
    view.RemoveMarker(12345); // not there: nothing
    EXPECT_EQ(view.Marker(7), nullptr);
    EXPECT_EQ(view.MarkerCount(), 4);
    view.RemoveAllMarkers();
    EXPECT_EQ(view.MarkerCount(), 0);
    EXPECT_GT(view.SetSquare({0.0f, 0.0f}, 1.0f, red, -1), b) << "numbers are not handed out twice";
}
