#pragma once
// The laid-out letters of vertical text, column by column, shared between text states until one of them
// changes its letters. Every style command pushes a copy of the current text state; copying the letters
// each time made a long vertical line cost gigabytes after a few dozen commands. A letter keeps only its
// character and where it stands (16 bytes): a text object of the graphics library per letter, with its
// own copy of the style and its glyph's vertices, cost about 500 bytes a letter.
#include <memory>
#include <vector>

#include <SFML/System/String.hpp>
#include <SFML/System/Vector2.hpp>

namespace qle {

class TextColumns {
public:
    struct Letter {
        sf::Uint32 code = 0;
        sf::Vector2f position;
        float rotation = 0.f; // degrees: brackets and long vowel marks are turned

        sf::String getString() const { return sf::String(code); }
        const sf::Vector2f& getPosition() const { return position; }
        float getRotation() const { return rotation; }
    };
    using Column = std::vector<Letter>;

    size_t size() const { return m_columns ? m_columns->size() : 0; }
    bool empty() const { return size() == 0; }
    const Column& operator[](size_t i) const { return (*m_columns)[i]; }
    const Column& back() const { return m_columns->back(); }
    std::vector<Column>::const_iterator begin() const { return columns().begin(); }
    std::vector<Column>::const_iterator end() const { return columns().end(); }

    // The columns to change: a state that shares them gets its own copy first.
    std::vector<Column>& edit() {
        if (!m_columns)
            m_columns = std::make_shared<std::vector<Column>>();
        else if (m_columns.use_count() > 1)
            m_columns = std::make_shared<std::vector<Column>>(*m_columns);
        return *m_columns;
    }
    void clear() { m_columns.reset(); }
    bool sharedWith(const TextColumns& other) const { return m_columns && m_columns == other.m_columns; }

private:
    const std::vector<Column>& columns() const {
        static const std::vector<Column> none;
        return m_columns ? *m_columns : none;
    }
    std::shared_ptr<std::vector<Column>> m_columns;
};

} // namespace qle
