-- Builds an Ardour session headless: one MIDI track whose instrument is the plug-in under test,
-- fed by the "Kolvane Test Notes" generator, with a range marker over its first seconds, and
-- saves it for ardour7-export. Run by ardour7-lua; reads its settings from the environment:
-- KOLVANE_SESSION_DIR, KOLVANE_SESSION_NAME, KOLVANE_RATE, KOLVANE_SECONDS,
-- KOLVANE_PLUGIN_TYPE (LXVST, LV2 or VST3) and KOLVANE_PLUGIN (its name or URI).

local function setting(name)
    local value = os.getenv(name)
    if not value or value == "" then
        print("ardour-render: " .. name .. " is not set")
        os.exit(2)
    end
    return value
end

local function fail(message)
    print("ardour-render: " .. message)
    close_session()
    os.exit(1)
end

local rate = tonumber(setting("KOLVANE_RATE"))
local plugin_type = ARDOUR.PluginType[setting("KOLVANE_PLUGIN_TYPE")]
local plugin_id = setting("KOLVANE_PLUGIN")
if not plugin_type then
    print("ardour-render: unknown plug-in type " .. os.getenv("KOLVANE_PLUGIN_TYPE"))
    os.exit(2)
end

AudioEngine:set_backend("None (Dummy)", "", "")
if not create_session(setting("KOLVANE_SESSION_DIR"), setting("KOLVANE_SESSION_NAME"), rate) then
    print("ardour-render: the session could not be created")
    os.exit(1)
end

local midi = ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1)
local stereo = ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2)
local tracks = Session:new_midi_track(midi, stereo, false, ARDOUR.PluginInfo(), nil, nil, 1,
                                      "Kolvane", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true)
if tracks:size() ~= 1 then fail("no MIDI track") end
local track = tracks:front()

local instrument = ARDOUR.LuaAPI.new_plugin(Session, plugin_id, plugin_type, "")
if instrument:isnil() then fail("Ardour found no plug-in " .. plugin_id) end
if not track:add_processor_by_index(instrument, 0, nil, true) then
    fail("the plug-in could not be added to the track")
end
local notes = ARDOUR.LuaAPI.new_luaproc(Session, "Kolvane Test Notes")
if notes:isnil() then fail("the note generator script was not found") end
if not track:add_processor_by_index(notes, 0, nil, true) then
    fail("the note generator could not be added to the track")
end

local i = 0
while not track:nth_plugin(i):isnil() do
    print("ardour-render: processor " .. i .. ": " .. track:nth_plugin(i):display_name())
    i = i + 1
end

-- The range to export, as a range marker: the check turns it into the session range, which
-- ardour7-export renders. (The Lua API cannot make a session range, and its own export
-- crashes now and then in Ardour 7.3 while it tears the export graph down.)
local range_end = math.floor(tonumber(setting("KOLVANE_SECONDS")) * rate)
Session:locations():add_range(Temporal.timepos_t(0), Temporal.timepos_t(range_end))
Session:save_state("", false, false, false, false, false)
close_session()
