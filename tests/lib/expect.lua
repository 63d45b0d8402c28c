-- expect(what, got, want): fails the script at the caller's line when got is not want.
return function(what, got, want)
    if got ~= want then
        error(string.format("%s: got %s, want %s", what, tostring(got), tostring(want)), 2)
    end
end
