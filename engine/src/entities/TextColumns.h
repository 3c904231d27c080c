#pragma once
// The laid-out letters of vertical text, column by column, shared between text states until one of them
// changes its letters. Every style command pushes a copy of the current text state; copying the letters
// each time made a long vertical line cost gigabytes after a few dozen commands.
#include <memory>
#include <vector>

#include <SFML/Graphics/Text.hpp>

namespace qle {

class TextColumns {
public:
    using Column = std::vector<sf::Text>;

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
    // For drawing only, without a copy: drawing sets each letter's colours before drawing it, so the states
    // that share the letters are not affected.
    std::vector<Column>* forDrawing() { return m_columns.get(); }
    bool sharedWith(const TextColumns& other) const { return m_columns && m_columns == other.m_columns; }

private:
    const std::vector<Column>& columns() const {
        static const std::vector<Column> none;
        return m_columns ? *m_columns : none;
    }
    std::shared_ptr<std::vector<Column>> m_columns;
};

} // namespace qle
