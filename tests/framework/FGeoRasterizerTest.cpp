#include "framework/FGeoRasterizer.h"

#include "framework/FGeo.h"
#include "framework/FPath.h"

#include <gtest/gtest.h>

TEST(FGeoRasterizer, CoversTheInsideFadesTheFringeAndErases) {
    FPath square(true);
    for (Vector2 p : {Vector2(-1, -1), Vector2(-1, 1), Vector2(1, 1), Vector2(1, -1)}) {
        square.AddPoint(p);
    }
    std::shared_ptr<FGeo> geo = square.Fill(FFillType::TriangleFan, std::nullopt, true);
    geo->Build();

    // A square 20 pixels wide centred at (16, 16): pixels 6 .. 25 are inside.
    FGeoRasterizer canvas(32, 32);
    canvas.Draw(*geo, Vector2(16, 16), 10.0f, Color32(200, 10, 20, 255), 2.0f);
    EXPECT_EQ(canvas.At(16, 16), Color32(200, 10, 20, 255));
    EXPECT_EQ(canvas.At(6, 16).a, 255);
    EXPECT_EQ(canvas.At(1, 16).a, 0); // beyond the 2-pixel fringe
    const int fringe = canvas.At(5, 16).a;
    EXPECT_GT(fringe, 0);
    EXPECT_LT(fringe, 255);
    EXPECT_EQ(canvas.Alpha()[static_cast<std::size_t>(16 * 32 + 16)], 255);

    // Blending over an opaque background keeps it opaque and mixes the colour.
    FGeoRasterizer over(32, 32);
    over.Clear(Color32(0, 0, 0, 255));
    over.Draw(*geo, Vector2(16, 16), 10.0f, Color32(255, 255, 255, 128));
    EXPECT_EQ(over.At(16, 16).a, 255);
    EXPECT_NEAR(over.At(16, 16).r, 128, 1);

    canvas.Erase(*geo, Vector2(16, 16), 5.0f, 0.0f);
    EXPECT_EQ(canvas.At(16, 16).a, 0);
    EXPECT_EQ(canvas.At(7, 16).a, 255);           // outside the erased square
    canvas.SetPixel(40, 40, Color32(1, 2, 3, 4)); // outside: nothing
    EXPECT_EQ(canvas.At(40, 40), Color32(0, 0, 0, 0));
}
