// The world tests share the game-side test entry (tests/TestMain.cpp).
