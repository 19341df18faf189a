#include <gtest/gtest.h>

#include "Chemistry/LineShapeModel.hpp"

using Chemistry::LineShapeModel;
using Kind = LineShapeModel::Kind;

TEST(LineShapeModel, NamesAndPositionsInLists) {
    EXPECT_EQ(LineShapeModel(Kind::hemg22).description(), "2nd Odrer Hyper Exponentially Modified Gaussian");
    EXPECT_EQ(LineShapeModel(Kind::gsRinging).keyText(), "gsRinging");
    const Support::UUID a, b, c;
    EXPECT_EQ(LineShapeModel::user(a).keyText(), "user");
    EXPECT_EQ(LineShapeModel::user(b).description(), "User");
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("GS"));
    EXPECT_FALSE(LineShapeModel::kindFromKeyText("User"));
    EXPECT_EQ(LineShapeModel::kindFromKeyText("nsemg"), Kind::nsemg);

    const std::vector<LineShapeModel> models{LineShapeModel::user(a), Kind::none, LineShapeModel::user(b), Kind::none};
    EXPECT_EQ(LineShapeModel::position(Kind::none, models), 1);
    EXPECT_EQ(LineShapeModel::position(LineShapeModel::user(b), models), 2);
    EXPECT_FALSE(LineShapeModel::position(LineShapeModel::user(c), models));
    EXPECT_FALSE(LineShapeModel::position(Kind::gs, models));
    EXPECT_FALSE(LineShapeModel::position(Kind::none, {}));
}
