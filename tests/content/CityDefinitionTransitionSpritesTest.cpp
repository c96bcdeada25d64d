/*
 * Checks that the sprites for a map's transition shapes are built on first use and then belong to
 * the definition, not to one City. Two cities share a definition; when the second goes into
 * transition, the sprites move from the first one's background layer into its own.
 */
#include "content/CityDefinition.h"

#include "../simulation/SimulationTestSupport.h"
#include "TestSupport.h"
#include "cityview/CityLayer.h"
#include "content/Theme.h"
#include "content/ThemeDatabase.h"
#include "framework/FGeo.h"
#include "framework/FGeoSprite.h"
#include "framework/FPath.h"
#include "simulation/City.h"
#include "simulation/Randomator.h"

#include <gtest/gtest.h>

TEST(CityDefinitionTransitionSprites, AreMadeOncePerDefinitionAndTakenOverByTheNextCity) {
    GlobalStateGuard globals;
    ThemeDatabase::Instance().Load();
    std::unique_ptr<CityDefinition> definition = SimTest::MakeDefinition();
    definition->SetTheme(ThemeDatabase::Instance().Item("tube"));
    // Three triangles, each 100 wide with centres 300 apart, so they don't overlap and each gives
    // one sprite.
    for (float x : {-300.0f, 0.0f, 300.0f}) {
        FPath path(true);
        path.AddPoint({x - 50.0f, -50.0f});
        path.AddPoint({x - 50.0f, 50.0f});
        path.AddPoint({x + 50.0f, 50.0f});
        auto geo = path.Fill(FFillType::TriangleFan, std::nullopt, false);
        geo->Build();
        definition->TransitionGeos().push_back(std::move(geo));
    }
    EXPECT_EQ(definition->TransitionSpriteCount(), 0) << "made on first use";
    Randomator random(5u);
    City first(*definition, &random, 0, false);
    City second(*definition, &random, 0, false);
    first.SetIsInTransition(true);
    FContainer& firstBackground = first.GetCityLayer().BackgroundLayer();
    ASSERT_EQ(firstBackground.GetChildCount(), 3);
    // Kept to show later that the second city gets this very node and not a new one that looks the
    // same.
    const FNode* sprite = firstBackground.firstChild();

    // A second city of the same map shows the same sprites, now in its own layer and colour.
    second.SetIsInTransition(true);
    FContainer& secondBackground = second.GetCityLayer().BackgroundLayer();
    EXPECT_EQ(definition->TransitionSpriteCount(), 3);
    ASSERT_EQ(secondBackground.GetChildCount(), 3);
    // A node sits in one container at a time, so attaching the sprites to the second layer empties
    // the first.
    EXPECT_EQ(firstBackground.GetChildCount(), 0);
    EXPECT_EQ(secondBackground.firstChild(), sprite);
    // Attaching again to the same layer reuses the sprites and just gives them the new colour.
    definition->AttachTransitionSprites(Color32(1, 2, 3, 255), secondBackground);
    EXPECT_EQ(static_cast<const FGeoSprite*>(sprite)->color(), Color32(1, 2, 3, 255));
    second.Release();
    first.Release();
}
