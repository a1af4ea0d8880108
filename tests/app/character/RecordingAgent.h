/*
 * Stands in for the character control by keeping characters, commands and the property sheet as
 * plain data that tests can read and change. A request is logged first, then either applied at
 * once or queued on its character, and a zero timer later drains that queue and raises Hide and
 * IdleStart. Characters, their list and the sheet hold a reference back to the control, through
 * which they reach the shared log and the switches that make calls fail. Handlers may unload a
 * character during an event, so code that runs later looks it up again by id.
 */
#pragma once
#include "platform/agent/AgentControl.h"
#include "platform/agent/AgentError.h"

#include <QHash>
#include <QList>
#include <QStringList>
#include <QTimer>
#include <map>
#include <memory>

// A character control that records every request as text ("Play Wave",
// "Speak You have 2 new messages!", "Hide", ...) in one log shared by its
// characters, and behaves like the real one where the program depends on it:
// requests queue and drain from the event loop, a carried-out Hide raises
// Hide, a drained queue raises IdleStart, Stop drops what is queued.
class RecordingAgent : public nb::AgentControl
{
public:
    class CommandItem : public nb::AgentCommand
    {
    public:
        QString name, caption, voiceCaption, voice;
        bool enabled = true, visible = true;
        QString Name() const override { return name; }
        QString Caption() const override { return caption; }
        void setCaption(const QString& v) override { caption = v; }
        QString VoiceCaption() const override { return voiceCaption; }
        void setVoiceCaption(const QString& v) override { voiceCaption = v; }
        QString Voice() const override { return voice; }
        void setVoice(const QString& v) override { voice = v; }
        bool Enabled() const override { return enabled; }
        void setEnabled(bool v) override { enabled = v; }
        bool Visible() const override { return visible; }
        void setVisible(bool v) override { visible = v; }
    };

    // Keeps commands in the order they were added. Each item has its own allocation, so a
    // reference returned by Add() or Item() stays valid while the list grows, until that item is
    // removed.
    class CommandList : public nb::AgentCommands
    {
    public:
        std::vector<std::unique_ptr<CommandItem>> list;
        bool refuse = false;
        nb::AgentCommand& Add(const QString& name, const QString& caption, const QString& voice, bool enabled,
                              bool visible) override
        {
            // Refuses before anything is stored, so a failed Add() leaves the list as it was.
            if (refuse)
                throw nb::AgentError(nb::AgentError::InvalidValue, name);
            // Names are unique and compared with case, so "End" and "end" could stand side by
            // side.
            for (auto& c : list)
                if (c->name == name)
                    throw nb::AgentError(nb::AgentError::CommandNameInUse, name);
            auto c = std::make_unique<CommandItem>();
            c->name = name;
            c->caption = caption;
            c->voice = voice;
            c->enabled = enabled;
            c->visible = visible;
            list.push_back(std::move(c));
            return *list.back();
        }
        nb::AgentCommand& Item(const QString& name) override
        {
            for (auto& c : list)
                if (c->name == name)
                    return *c;
            throw nb::AgentError(nb::AgentError::UnknownCommand, name);
        }
        int32_t Count() const override { return int32_t(list.size()); }
        void Remove(const QString& name) override
        {
            // An unknown name is ignored here, whereas Item() throws for it.
            std::erase_if(list, [&](const auto& c) { return c->name == name; });
        }
        void RemoveAll() override { list.clear(); }
    };

    class Character : public nb::AgentCharacter
    {
    public:
        Character(RecordingAgent& agent, QString id)
            : m_agent(agent)
            , m_id(std::move(id))
        {
        }
        // Visible from the moment of the request, unlike Hide(), which takes effect only when the
        // queue is drained. A Show() followed by Hide() therefore reads as visible until the event
        // loop has run.
        void Show() override
        {
            request(QStringLiteral("Show"));
            visible = true;
            queue(QStringLiteral("Show"));
        }
        void Hide() override
        {
            request(QStringLiteral("Hide"));
            queue(QStringLiteral("Hide"));
        }
        void Play(const QString& a) override
        {
            // Logged before the name is checked, so an unknown animation leaves its entry in the
            // log although the call throws and nothing is queued. Names match without regard to
            // case: "wave" finds "Wave".
            request(QStringLiteral("Play ") + a);
            bool known = false;
            for (const QString& n : animations)
                known = known || n.compare(a, Qt::CaseInsensitive) == 0;
            if (!known)
                throw nb::AgentError(nb::AgentError::UnknownAnimation, a);
            queue(QStringLiteral("Play"));
        }
        void Speak(const QString& t) override
        {
            request(QStringLiteral("Speak ") + t);
            queue(QStringLiteral("Speak"));
        }
        // Takes effect at once and is not queued, so a move alone raises no IdleStart.
        void MoveTo(int16_t x, int16_t y) override
        {
            request(QStringLiteral("MoveTo %1,%2").arg(x).arg(y));
            left = x;
            top = y;
        }
        void Stop() override
        {
            request(QStringLiteral("Stop"));
            m_queue.clear();
            // The queue is now empty, but a drain is still due, so that IdleStart follows a Stop.
            // A Hide dropped here never raises its event.
            m_pendingIdle = true;
            m_agent.scheduleDrain(m_id);
        }
        int16_t Left() const override { return left; }
        void setLeft(int16_t x) override { left = x; }
        int16_t Top() const override { return top; }
        void setTop(int16_t y) override { top = y; }
        int16_t Width() const override { return width; }
        void setWidth(int16_t w) override
        {
            // The attempt is logged even when the value is rejected; with 0 the entry "Width 0"
            // appears and the old width stays.
            request(QStringLiteral("Width %1").arg(w));
            if (w < 1)
                throw nb::AgentError(nb::AgentError::InvalidValue, QStringLiteral("Width"));
            width = w;
        }
        int16_t Height() const override { return height; }
        void setHeight(int16_t h) override
        {
            request(QStringLiteral("Height %1").arg(h));
            if (h < 1)
                throw nb::AgentError(nb::AgentError::InvalidValue, QStringLiteral("Height"));
            height = h;
        }
        bool Visible() const override { return visible; }
        QString Name() const override { return name; }
        QString Description() const override { return QString(); }
        QString GUID() const override { return QStringLiteral("{00000000-0000-0000-0000-000000000001}"); }
        int32_t LanguageID() const override { return language; }
        void setLanguageID(int32_t id) override
        {
            // Read from the control at each call, so the switch also works on a character that is
            // already loaded. Neither outcome is logged.
            if (m_agent.refuseLanguage)
                throw nb::AgentError(nb::AgentError::InvalidValue, QStringLiteral("LanguageID"));
            language = id;
        }
        QStringList AnimationNames() const override { return animations; }
        nb::AgentCommands& Commands() override { return commands; }

        // Carries out what is queued (as the event loop does).
        void drain()
        {
            // Each queued request sets a timer of its own. Play and Speak in a row give two
            // timers, but the first drain takes both and the second ends here, so IdleStart comes
            // once.
            if (!m_pendingIdle)
                return;
            m_pendingIdle = false;
            // Works on a copy with the queue already emptied, so that requests made by a handler
            // during the loop wait for their own drain instead of changing the list being walked.
            const QStringList q = m_queue;
            m_queue.clear();
            const QString id = m_id;
            RecordingAgent& agent = m_agent;
            for (const QString& r : q) {
                // Only Hide has an effect at this point; the other entries merely cause the
                // IdleStart at the end. Hiding a character that is not visible raises no Hide.
                if (r == QLatin1String("Hide") && visible) {
                    visible = false;
                    emit agent.Hide(id, ProgramHid);
                    // Without this check an unloaded character would go on to report that it is
                    // idle.
                    if (!agent.characters.map.count(id))
                        return; // unloaded by the handler
                }
            }
            emit agent.IdleStart(id);
        }

        bool visible = false;
        int16_t left = 0, top = 0, width = 128, height = 128;
        int32_t language = 0;
        QString name = QStringLiteral("Merlo");
        QStringList animations;
        RecordingAgent::CommandList commands;

    private:
        void request(const QString& r)
        {
            // Only the first word decides: "Play" in the list refuses "Play Wave" as well as "Play
            // Read". The exception comes before the append, so a refused request leaves no entry,
            // and callers that queue afterwards never get that far.
            if (m_agent.refuse.contains(r.section(QLatin1Char(' '), 0, 0)))
                throw nb::AgentError(nb::AgentError::InvalidValue, r);
            m_agent.log.append(r);
        }
        void queue(const QString& r)
        {
            m_queue.append(r);
            m_pendingIdle = true;
            m_agent.scheduleDrain(m_id);
        }
        RecordingAgent& m_agent;
        QString m_id;
        QStringList m_queue;
        bool m_pendingIdle = false;
    };

    class CharacterList : public nb::AgentCharacters
    {
    public:
        explicit CharacterList(RecordingAgent& a)
            : m_agent(a)
        {
        }
        // The log entry comes before both checks, so failed attempts can be seen too. Names and
        // the command switch are copied into the new character, so changing them on the control
        // later affects only characters loaded after that.
        void Load(const QString& id, const QString& file) override
        {
            m_agent.log.append(QStringLiteral("Load ") + id + (file.isEmpty() ? QString() : QLatin1Char(' ') + file));
            if (!m_agent.installed)
                throw nb::AgentError(nb::AgentError::NoCharacterInstalled, QStringLiteral("none"));
            if (map.count(id))
                throw nb::AgentError(nb::AgentError::CharacterIDInUse, id);
            auto c = std::make_unique<Character>(m_agent, id);
            c->animations = m_agent.animations;
            c->commands.refuse = m_agent.refuseCommands;
            map[id] = std::move(c);
        }
        nb::AgentCharacter& Item(const QString& id) override
        {
            auto it = map.find(id);
            if (it == map.end())
                throw nb::AgentError(nb::AgentError::UnknownCharacterID, id);
            return *it->second;
        }
        bool Contains(const QString& id) const override { return map.count(id) != 0; }
        // An unknown id is logged and otherwise ignored. For a known one the object moves to
        // `unloaded`, so it can no longer be found by id but stays alive for a call still running
        // on it.
        void Unload(const QString& id) override
        {
            m_agent.log.append(QStringLiteral("Unload ") + id);
            // Kept until the control goes: the unload may come from inside one
            // of the character's own events.
            auto it = map.find(id);
            if (it != map.end()) {
                unloaded.push_back(std::move(it->second));
                map.erase(it);
            }
        }
        std::map<QString, std::unique_ptr<Character>> map;
        std::vector<std::unique_ptr<Character>> unloaded;

    private:
        RecordingAgent& m_agent;
    };

    class Sheet : public nb::AgentPropertySheet
    {
    public:
        explicit Sheet(RecordingAgent& a)
            : m_agent(a)
        {
        }
        bool Visible() const override { return visible; }
        void setVisible(bool v) override
        {
            m_agent.log.append(QStringLiteral("PropertySheet %1").arg(v));
            visible = v;
        }
        bool visible = false;

    private:
        RecordingAgent& m_agent;
    };

    // The log belongs to the caller and has to outlive the control. The list and the sheet only
    // store the reference to the control here, which is not fully built yet.
    explicit RecordingAgent(QStringList& logTo)
        : log(logTo)
        , characters(*this)
        , sheet(*this)
    {
    }

    nb::AgentCharacters& Characters() override { return characters; }
    nb::AgentPropertySheet& PropertySheet() override { return sheet; }
    void ShowDefaultCharacterProperties() override { log.append(QStringLiteral("DefaultCharacterProperties")); }

    // Looks the character up on each call and gives null when it is not loaded. After a reload it
    // returns the new object, so a pointer kept from before must not be taken for the current one.
    Character* genie()
    {
        auto it = characters.map.find(QStringLiteral("Genie"));
        return it == characters.map.end() ? nullptr : it->second.get();
    }

    // Requests whose first word is in `refuse` throw instead of being taken.
    QStringList refuse;
    bool installed = true;
    bool refuseLanguage = false;
    bool refuseCommands = false;
    // When false, queued requests wait for drainNow().
    bool autoDrain = true;
    QStringList animations = {QStringLiteral("Wave"),     QStringLiteral("Congratulate"), QStringLiteral("Read"),
                              QStringLiteral("ReadReturn"), QStringLiteral("Processing"),  QStringLiteral("Announce"),
                              QStringLiteral("RestPose"), QStringLiteral("Idle1_1")};
    QStringList& log;
    CharacterList characters;
    Sheet sheet;

    void drainNow()
    {
        // A handler may unload characters while this runs.
        QStringList ids;
        // The ids are collected first because an unload erases from the map, which would break a
        // loop running over it.
        for (auto& [id, c] : characters.map)
            ids.append(id);
        for (const QString& id : ids) {
            auto it = characters.map.find(id);
            // A handler for an earlier id may have unloaded this one.
            if (it != characters.map.end())
                it->second->drain();
        }
    }

    void scheduleDrain(const QString& id)
    {
        if (!autoDrain)
            return;
        // The zero timer keeps events out of the request itself: they come on a later turn of the
        // event loop. Passing `this` as context cancels the call if the control is destroyed
        // first, and the lookup covers a character unloaded in between.
        QTimer::singleShot(0, this, [this, id] {
            auto it = characters.map.find(id);
            if (it != characters.map.end())
                it->second->drain();
        });
    }
};
