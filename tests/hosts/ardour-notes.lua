-- A MIDI generator for Ardour: plays a fixed list of events at their session samples while the
-- transport rolls. The host check fills in the list from the LMMS project's notes.
ardour {
    ["type"] = "dsp",
    name = "Kolvane Test Notes",
    category = "Utility",
    license = "MIT",
    description = [[Plays the host check's notes into the plug-in that follows it.]]
}

-- { session sample, status, data1, data2 }, in time order
local events = {
@EVENTS@
}

function dsp_ioconfig()
    return { { midi_in = 1, midi_out = 1, audio_in = 0, audio_out = 0 } }
end

function dsp_run(_, _, n_samples)
    if not Session:transport_rolling() then return end
    local start = Session:transport_sample()
    local count = 0
    for _, e in ipairs(events) do
        if e[1] >= start and e[1] < start + n_samples then
            count = count + 1
            midiout[count] = { time = e[1] - start + 1, data = { e[2], e[3], e[4] } }
        end
    end
end
