#pragma once
// A movie on the scene: plays one movie file on its layer and releases a script that waits for its end.
#include <memory>
#include <string>

#include "entities/Entity.h"

namespace qle {

class Movie;

class NMovie : public NEntity {
public:
    NMovie(Game& owner, const std::wstring& entityName, int32_t entityLayer);
    ~NMovie() override;

    // Opens file from the Movies folder, places it at (x, y) with width x height (0 or less: the movie's
    // own size) and starts it. False when it does not open; the entity then holds no movie.
    bool load(const std::wstring& file, float x, float y, float width, float height);
    void Update() override;
    void Draw(sf::RenderTarget& target, int mainLine) override;
    Movie* getMovie() { return m_movie.get(); }

private:
    std::shared_ptr<Movie> m_movie;
};

} // namespace qle
