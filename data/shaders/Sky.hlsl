// The sky: a dome mesh around the camera and, over it, further subsets such
// as a translucent cloud layer. The dome blends the sky pictures of the
// current and the next defined hour, lets the stars through at night, draws
// the cloudy skies (day and night) over it as the rain grows, lights it with
// the time of day's light and greys it with the rain, and fogs it towards the
// horizon. Drawn over the lit scene, behind everything the scene drew.
//
// Bindings: b0 (vertex) the sky's matrix; b1 (pixel) the sky's five rows;
// dome: t0 the current hour's sky, t1 the next hour's, t2 the stars, t3 the
// cloudy day sky, t4 the cloudy night sky; other subsets: t0 (and t1) their
// own picture. s0 linear.

cbuffer CBSkyVS : register(b0)
{
    float4x4 mSkyWorldViewProj;   // world (scaled, at the camera) x view x projection
};

cbuffer CBSkyPS : register(b1)
{
    float4 vSkyLight;        // the sky light's colour, greyed and dimmed by rain, times its power
    float4 vSkyAmbient;      // the ambient colour, greyed and brightened by rain
    float4 vSkyFog;          // the fog colour, greyed by rain
    float4 vSkyParams;       // x sky-fog height x 1000, y sky-fog strength, z sun object, w star visibility
    float4 vSkyTime;         // x hour blend, y rain^1.2, z 0 at noon .. 1 at midnight, w 0 dome / 1 other subsets
};

Texture2D tSkyNow : register(t0);
Texture2D tSkyNext : register(t1);
Texture2D tStars : register(t2);
Texture2D tCloudsDay : register(t3);
Texture2D tCloudsNight : register(t4);
SamplerState sSkyLinear : register(s0);
// s1 (the anisotropic sampler) is bound with s0; the sky reads through s0.

struct SkyVertex
{
    float3 pos : POSITION;
    float2 uv : TEXCOORD0;
};

struct SkyPixel
{
    float4 pos : SV_Position;
    float2 uv : TEXCOORD0;
    float3 dir : TEXCOORD1;    // from the dome's centre (the camera)
};

static const float SKY_RADIUS = 1000.0;   // the sky fog's heights are measured on a dome of this radius

SkyPixel VS(SkyVertex i)
{
    SkyPixel o;
    o.pos = mul(float4(i.pos, 1.0), mSkyWorldViewProj);
    // Kept just inside the far end of the depth range: behind everything.
    o.pos.z = o.pos.w * 0.99999;
    o.uv = i.uv;
    o.dir = i.pos;
    return o;
}

float3 SkyLighting()
{
    return saturate(vSkyAmbient.rgb + vSkyLight.rgb * 0.6);
}

// Fog over the sky: full below the horizon, thinning with the height a
// direction reaches on the dome.
float3 SkyFog(float3 colour, float3 dir)
{
    const float height = max(dir.y, 0.0) * SKY_RADIUS;
    const float thin = saturate(1.0 - height / max(vSkyParams.x, 1.0));
    const float amount = saturate(vSkyParams.y) * thin * thin * thin;
    return lerp(colour, vSkyFog.rgb, amount);
}

// A further subset: its own picture, lit like the sky, fading into the fog
// towards the horizon.
float4 Layer(SkyPixel i)
{
    const float3 dir = normalize(i.dir);
    const float4 picture = tSkyNow.Sample(sSkyLinear, i.uv);
    const float3 colour = SkyFog(picture.rgb * SkyLighting(), dir);
    return float4(colour, picture.a * saturate(dir.y * 8.0));
}

// The dome. `clouds`: the cloudy skies drawn over it by the rain's cover;
// `stars`: the stars let through. The engine leaves either out only while
// its weight (the cover, the star visibility) is 0. `blend`: the next
// hour's picture blended in; left out only while the two hours show the
// same picture or the next one's weight is 0.
float4 Dome(SkyPixel i, bool clouds, bool stars, bool blend)
{
    const float3 dir = normalize(i.dir);
    const float3 light = SkyLighting();
    const float3 now = tSkyNow.Sample(sSkyLinear, i.uv).rgb;
    const float3 picture = blend ? lerp(now, tSkyNext.Sample(sSkyLinear, i.uv).rgb, saturate(vSkyTime.x)) : now;
    float3 sky = picture * light;
    const float cover = saturate(vSkyTime.y);
    if (clouds) {
        const float night = smoothstep(0.45, 0.7, vSkyTime.z);
        const float3 cloudy = lerp(tCloudsDay.Sample(sSkyLinear, i.uv).rgb,
                                   tCloudsNight.Sample(sSkyLinear, i.uv).rgb, night) * light;
        sky = lerp(sky, cloudy, cover);
    }
    if (stars) {
        // Stars shine only where the hour's picture is dark (not through its
        // clouds) and go as the rain's clouds come, as the sun does (gone
        // from a rain of 0.64; the cover is the rain to the power 1.2).
        const float star = tStars.Sample(sSkyLinear, i.uv * float2(3.0, 1.5)).r;
        const float clear = saturate(1.0 - 5.0 * dot(picture, float3(0.299, 0.587, 0.114)));
        const float dry = saturate(1.0 - 1.56 * pow(cover, 1.0 / 1.2));
        sky += star * saturate(vSkyParams.w) * clear * dry * saturate(dir.y * 4.0);
    }
    return float4(SkyFog(sky, dir), 1.0);
}

float4 PS(SkyPixel i) : SV_Target0
{
    if (vSkyTime.w > 0.5)
        return Layer(i);
    return Dome(i, true, true, true);
}

float4 DomeClearPS(SkyPixel i) : SV_Target0
{
    return Dome(i, false, true, true);
}

float4 DomeDayPS(SkyPixel i) : SV_Target0
{
    return Dome(i, false, false, true);
}

float4 DomeClearOneHourPS(SkyPixel i) : SV_Target0
{
    return Dome(i, false, true, false);
}

float4 DomeDayOneHourPS(SkyPixel i) : SV_Target0
{
    return Dome(i, false, false, false);
}

float4 LayerPS(SkyPixel i) : SV_Target0
{
    return Layer(i);
}
