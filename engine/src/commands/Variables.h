#pragma once
// The variable commands' persistent side. Lookups, expansion and the random generator are in the variable
// store (services/VariablesStore.h).

namespace qle {
class Game;
}

namespace qle::variables {

// Writes every global variable (store names "*x") into global0.xml's GlobalVars, keeping the document's
// other elements (the read tracker). False (logged) when the file could not be written.
bool saveGlobalVariables(Game& game);

} // namespace qle::variables
